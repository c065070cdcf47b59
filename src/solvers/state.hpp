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
    // `y[start:]` holds `count` entries (see needs_room).
    void needs(const char* name, long start, const char* count_name = nullptr, long count = 0) const;
    // `y[i]` as a float; `y[i] / d` (NumPy's or Python's rules for a zero d).
    double at(Py_ssize_t i) const;
    double div(Py_ssize_t i, double d) const;
};

// `array[start:]` of an array of length n holds `count` entries, `start` read as
// Python reads a slice bound (a negative one counts from the end); else
// IndexError: "<array> of length n is shorter than <name> + <count_name> =
// start + count" (without a count_name: "... than <name> = start"), or, for a
// negative start, "<array> of length n holds k entries from <name> = start on,
// fewer than count".
void needs_room(const char* array, Py_ssize_t n, const char* name, long long start, const char* count_name,
                long long count);

}  // namespace pyrandel::solvers
