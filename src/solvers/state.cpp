#include "state.hpp"

namespace pyrandel::solvers {

using namespace bind;

StateVector::StateVector(PyObject* y_) : y(y_), n(length(y_)), view(y_) {}

void StateVector::offset(const char* name, long v) const {
    if (v < 0 || v >= n)
        raisef(PyExc_IndexError, "%s = %ld lies outside the state vector of length %zd", name, v, n);
}

void StateVector::needs(const char* what, long end) const {
    if (end < 0 || end > n)
        raisef(PyExc_IndexError, "state vector of length %zd is shorter than %s = %ld", n, what, end);
}

double StateVector::at(Py_ssize_t i) const {
    if (view.ok()) {
        if (i < 0 || i >= view.size())
            index_error(i, view.size());
        return view[i];
    }
    Ref k = py((int64_t)i);
    Ref e = Ref::steal(PyObject_GetItem(y, k.get()));
    return as_double(e.get());
}

double StateVector::div(Py_ssize_t i, double d) const {
    if (d != 0.0) return at(i) / d;
    Ref k = py((int64_t)i);
    Ref e = Ref::steal(PyObject_GetItem(y, k.get()));
    Ref q = Ref::steal(PyNumber_TrueDivide(e.get(), py(d).get()));
    return as_double(q.get());
}

}  // namespace pyrandel::solvers
