/*
 * Reads a reactor's state vector y during one right-hand-side call: its length is taken once at
 * construction, checks raise IndexError when a layout offset or span does not fit, and entries
 * come from a float64 buffer view when one exists, else through Python item access converted to
 * float.
 */
#include "state.hpp"

namespace pyrandel::solvers {

using namespace bind;

StateVector::StateVector(PyObject* y_) : y(y_), n(length(y_)), view(y_) {}

void StateVector::offset(const char* name, long v) const {
    // Only 0 ≤ v < n is accepted; a negative offset is refused rather than counted from the end.
    if (v < 0 || v >= n)
        raisef(PyExc_IndexError, "%s = %ld lies outside the state vector of length %zd", name, v, n);
}

void StateVector::needs(const char* name, long start, const char* count_name, long count) const {
    needs_room("state vector", n, name, start, count_name, count);
}

void needs_room(const char* array, Py_ssize_t n, const char* name, long long start, const char* count_name,
                long long count) {
    // A bound past the end is refused, not clamped: the layout does not fit the array.
    const long long held = start < 0 ? n - bound((Py_ssize_t)start, n) : n - start;
    if (count >= 0 && held >= count) return;
    if (start < 0 && count >= 0)
        raisef(PyExc_IndexError, "%s of length %zd holds %lld entries from %s = %lld on, fewer than %lld", array, n, held,
               name, start, count);
    if (count_name)
        raisef(PyExc_IndexError, "%s of length %zd is shorter than %s + %s = %lld", array, n, name, count_name,
               start + count);
    raisef(PyExc_IndexError, "%s of length %zd is shorter than %s = %lld", array, n, name, start);
}

double StateVector::at(Py_ssize_t i) const {
    // Each read is bounds-checked against the view, which stays valid because the exported buffer
    // blocks resizing.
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
    // A zero divisor goes through Python's true division of the item, so y's element type decides
    // between inf/NaN and ZeroDivisionError.
    if (d != 0.0) return at(i) / d;
    Ref k = py((int64_t)i);
    Ref e = Ref::steal(PyObject_GetItem(y, k.get()));
    Ref q = Ref::steal(PyNumber_TrueDivide(e.get(), py(d).get()));
    return as_double(q.get());
}

}  // namespace pyrandel::solvers
