// The state vector of one right-hand-side call of a reactor.
#pragma once

#include "../binding/numpy.hpp"

namespace pyrandel::solvers {

// Its length checked against the layout before the caller touches anything,
// its entries read as floats. A float64 array stays exported for the call
// (NumPy refuses to resize it meanwhile), so its entries are read from the
// buffer at the time they are needed.
struct StateVector {
    PyObject* y;
    Py_ssize_t n;
    bind::F64 view;
    explicit StateVector(PyObject* y);
    void offset(const char* name, long v) const;
    void needs(const char* what, long end) const;
    // `y[i]` as a float; `y[i] / d` (NumPy's or Python's rules for a zero d).
    double at(Py_ssize_t i) const;
    double div(Py_ssize_t i, double d) const;
};

}  // namespace pyrandel::solvers
