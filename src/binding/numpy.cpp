/*
 * Wraps the NumPy calls the binding needs. Each call either runs a native loop over the array
 * buffer or calls NumPy itself. `capture_numpy` keeps references to some numpy functions in
 * `numpy_own`. `interp`, `hstack` and `sum_product` take their native loops only while the
 * module's current attribute is still the captured object, and only on buffers their checks
 * accept, so their results match NumPy's operation for operation. Every other case goes through a
 * live attribute lookup on `np()`. The indexing helpers build `slice`/tuple keys and pass them to
 * `PyObject_GetItem`/`SetItem`, with native reads and writes where a float64 buffer permits them.
 */
#include "numpy.hpp"

#include <cmath>
#include <iterator>
#include <string>

namespace bind {

namespace {

// Attribute names used for lookups on the numpy module; the first seven are the ones
// `capture_numpy` stores, while `dot` and `pi` are always looked up live.
Name n_interp("interp");
Name n_hstack("hstack");
Name n_empty("empty");
Name n_float64("float64");
Name n_sum("sum");
Name n_zeros("zeros");
Name n_zeros_like("zeros_like");
Name n_dot("dot");
Name n_pi("pi");

// Looked up on every call, so a numpy attribute replaced at run time is the one used.
Ref np_attr(PyObject* name) { return getattr(np().get(), name); }

// slice(None), made once.
PyObject* full_slice() {
    // Built on the first call and held in the static for the rest of the process.
    static PyObject* s = PySlice_New(nullptr, nullptr, nullptr);
    if (!s) fail();
    return s;
}

// Key for two-axis indexing, as in `X[:, k]` or `X[k, :]`.
Ref index_pair(PyObject* first, PyObject* second) { return tuple_of({first, second}); }

}  // namespace

NumpyOwn numpy_own;

void capture_numpy(PyObject* numpy) {
    // Parallel to `names` below: slot i receives attribute `names[i]`.
    PyObject** slots[] = {&numpy_own.interp, &numpy_own.hstack, &numpy_own.empty, &numpy_own.float64,
                          &numpy_own.sum,    &numpy_own.zeros,  &numpy_own.zeros_like};
    PyObject* names[] = {n_interp, n_hstack, n_empty, n_float64, n_sum, n_zeros, n_zeros_like};
    bool all = true;
    for (size_t i = 0; i < std::size(slots); ++i) {
        PyObject* f = PyObject_GetAttr(numpy, names[i]);
        if (!f) {
            PyErr_Clear();
            all = false;
        }
        // Drops any reference from an earlier capture, so capturing again does not leak; a missing
        // attribute leaves the slot null.
        Py_XSETREF(*slots[i], f);
    }
    // A stand-in numpy without one of them: every call goes through `np`.
    if (!all)
        for (PyObject** s : slots) Py_CLEAR(*s);
}

// ------------------------------------------------------------- arithmetic

void FpWatch::report(int extra) {
    // Conditions from the watch and the caller's `extra` are reported together, and only when at
    // least one is set.
    int flags = raised() | extra;
    if (flags) report_fp(flags);
}

// One NumPy scalar operation per condition raises the same condition inside
// NumPy, in the order NumPy checks them.
void report_fp(int flags) {
    // Each `run` computes a float64 result and discards it. NumPy's own error state therefore
    // decides whether the condition is ignored, warned about or raised. 1/0 divides by zero,
    // 1e308*10 overflows, 1e-308*1e-308 underflows, and 0/0 is invalid.
    Ref f64 = getattr(np().get(), n_float64);
    auto scalar = [&](double v) { return call(f64.get(), py(v).get()); };
    auto run = [&](binaryfunc op, double x, double y) {
        Ref a = scalar(x), b = scalar(y);
        Ref r = Ref::steal(op(a.get(), b.get()));
    };
    if (flags & FE_DIVBYZERO) run(PyNumber_TrueDivide, 1.0, 0.0);
    if (flags & FE_OVERFLOW) run(PyNumber_Multiply, 1e308, 10.0);
    if (flags & FE_UNDERFLOW) run(PyNumber_Multiply, 1e-308, 1e-308);
    if (flags & FE_INVALID) run(PyNumber_TrueDivide, 0.0, 0.0);
}

// Uses the captured `float64`, not the current attribute; it raises if capture left the slot
// empty.
Ref f64(double v) {
    if (!numpy_own.float64) raise(PyExc_AttributeError, "module 'numpy' has no attribute 'float64'");
    return call(numpy_own.float64, py(v).get());
}

// Reads `numpy.pi` afresh on each call.
double np_pi() { return as_double(np_attr(n_pi).get()); }

// ------------------------------------------------------- float64 vectors

F64::F64(PyObject* o, bool writable) {
    // The first route reads `o` through `s_` with no buffer export, so the reference alone keeps
    // the data alive.
    if (plain_f64(o, writable, s_)) {
        Py_INCREF(o);  // keeps the memory, as an export would
        held_ = o;
        ok_ = true;
        return;
    }
    // Only an exact ndarray is exported; a subclass leaves `ok_` false so the caller takes its
    // general route.
    if (!g.ndarray || !Py_IS_TYPE(o, (PyTypeObject*)g.ndarray)) return;
    // A failed export is not an error here: it is cleared and the object is simply refused.
    if (PyObject_GetBuffer(o, &v_, (writable ? PyBUF_WRITABLE : 0) | PyBUF_STRIDES | PyBUF_FORMAT) < 0) {
        PyErr_Clear();
        return;
    }
    // Doubles off their alignment take the caller's general route.
    if (!native_double(v_, 1) || !aligned_f64(v_.buf, v_.strides[0])) {
        PyBuffer_Release(&v_);
        return;
    }
    // `exported_` records that `v_` holds an export, unlike the first route.
    exported_ = ok_ = true;
    s_ = F64Span{static_cast<char*>(v_.buf), v_.shape[0], v_.strides[0]};
}

// ----------------------------------------------------------- indexing

static Ref slice_of(Py_ssize_t a, End b) {
    // An empty `End` gives an open end: `slice_of(2, {})` is `slice(2, None)`.
    Ref lo = py((int64_t)a);
    Ref hi = b ? py((int64_t)*b) : none();
    return Ref::steal(PySlice_New(lo.get(), hi.get(), nullptr));
}

Ref slice(PyObject* y, Py_ssize_t a, End b) {
    Ref s = slice_of(a, b);
    return Ref::steal(PyObject_GetItem(y, s.get()));
}

void assign(PyObject* r, Py_ssize_t a, End b, PyObject* v) {
    Ref s = slice_of(a, b);
    if (PyObject_SetItem(r, s.get(), v) < 0) fail();
}

void set_entry(PyObject* r, Py_ssize_t i, double v) {
    // The native write covers only in-range, non-negative indices. `i == -1` or an index past the
    // end goes through `__setitem__`, where NumPy wraps or raises `IndexError`.
    F64 o(r, true);
    if (o.ok() && i >= 0 && i < o.size()) {
        o[i] = v;
        return;
    }
    Ref k = py((int64_t)i);
    Ref x = py(v);
    if (PyObject_SetItem(r, k.get(), x.get()) < 0) fail();
}

Ref column(PyObject* X, Py_ssize_t i) {
    // Holding `X` keeps it alive for the duration of the indexing call.
    Ref x = Ref::borrow(X);
    Ref k = py((int64_t)i);
    return Ref::steal(PyObject_GetItem(x.get(), index_pair(full_slice(), k.get()).get()));
}

void set_row(PyObject* X, Py_ssize_t i, PyObject* v) {
    Ref x = Ref::borrow(X);
    Ref k = py((int64_t)i);
    if (PyObject_SetItem(x.get(), index_pair(k.get(), full_slice()).get(), v) < 0) fail();
}

void set_column(PyObject* X, Py_ssize_t i, PyObject* v) {
    Ref x = Ref::borrow(X);
    Ref k = py((int64_t)i);
    if (PyObject_SetItem(x.get(), index_pair(full_slice(), k.get()).get(), v) < 0) fail();
}

void column_values(PyObject* X, Py_ssize_t j, std::vector<double>& out) {
    Py_buffer v;
    // None and objects without a buffer skip the native read; a failed export's error is cleared
    // before the fallback.
    if (X != Py_None && PyObject_CheckBuffer(X) && PyObject_GetBuffer(X, &v, PyBUF_RECORDS_RO) == 0) {
        const bool plain = native_double(v, 2);
        if (plain) {
            const Py_ssize_t rows = v.shape[0], cols = v.shape[1];
            if (j < 0 || j >= cols) {
                // The export is released before `index_error` is called.
                PyBuffer_Release(&v);
                index_error(j, cols, 1);
            }
            out.resize((size_t)rows);
            // Column j starts `j * strides[1]` bytes in, and each row adds `strides[0]`. For a
            // C-ordered 3x4 array (strides 32, 8), column 2 starts at byte 16 and rows step by 32.
            const char* base = static_cast<const char*>(v.buf) + j * v.strides[1];
            for (Py_ssize_t r = 0; r < rows; ++r) out[(size_t)r] = load(base + r * v.strides[0]);
            PyBuffer_Release(&v);
            return;
        }
        PyBuffer_Release(&v);
    } else {
        PyErr_Clear();
    }
    // Any other array shape or type is read through `X[:, j]`.
    Ref col = column(X, j);
    fill_from_iterable(out, col.get());
}

void require_float64(PyObject* arr, const char* field) {
    if (arr == Py_None) return;
    Py_buffer v;
    bool ok = false;
    // `?` appears in the message when the object offers no buffer or no format.
    std::string fmt = "?";
    if (PyObject_CheckBuffer(arr) && PyObject_GetBuffer(arr, &v, PyBUF_RECORDS_RO) == 0) {
        ok = v.itemsize == (Py_ssize_t)sizeof(double) && plain_double_format(v.format);
        if (v.format) fmt = v.format;
        PyBuffer_Release(&v);
    } else {
        PyErr_Clear();
    }
    if (!ok)
        raisef(PyExc_TypeError, "%s must be an array of float64 (got an array of format '%s')", field, fmt.c_str());
}

void put(PyObject* arr, Py_ssize_t i, double v, const char* field) {
    Items it(arr);
    // The format check runs only when `Items` cannot write directly.
    if (!it.direct()) require_float64(arr, field);
    it.set(i, v);
}

// -------------------------------------------------------- array functions

double interp(PyObject* x, double xd, PyObject* profile, const char* name) {
    Ref fn = np_attr(n_interp);
    // The native route needs `np.interp` to be the captured function and the profile to be an
    // exact ndarray.
    if (fn.get() == numpy_own.interp && g.ndarray && Py_IS_TYPE(profile, (PyTypeObject*)g.ndarray)) {
        Py_buffer v;
        if (PyObject_GetBuffer(profile, &v, PyBUF_STRIDES | PyBUF_FORMAT) == 0) {
            // Needs an abscissa row, an ordinate row and at least one point.
            bool plain = native_double(v, 2) && v.shape[0] >= 2 && v.shape[1] >= 1;
            const Py_ssize_t n = plain ? v.shape[1] : 0;
            auto at = [&](Py_ssize_t r, Py_ssize_t j) {
                return load(static_cast<const char*>(v.buf) + r * v.strides[0] + j * v.strides[1]);
            };
            // Abscissae must strictly increase; any other profile goes to NumPy.
            for (Py_ssize_t j = 1; plain && j < n; ++j) plain = at(0, j - 1) < at(0, j);
            if (plain) {
                double res;
                // NumPy's interpolation on increasing abscissae, operation for operation.
                if (n == 1) res = at(1, 0);
                else if (std::isnan(xd)) res = xd;
                else if (xd > at(0, n - 1)) res = at(1, n - 1);
                else if (xd < at(0, 0)) res = at(1, 0);
                else {
                    // The last abscissa not above x.
                    Py_ssize_t lo = 0, hi = n;
                    // Ends at the first abscissa above `xd`. With abscissae [0, 1, 2] and xd =
                    // 1.5, `lo` ends at 2 and `j` is 1. Since `xd` is not below the first abscissa
                    // here, `j` is at least 0.
                    while (lo < hi) {
                        Py_ssize_t mid = lo + ((hi - lo) >> 1);
                        if (xd >= at(0, mid)) lo = mid + 1;
                        else hi = mid;
                    }
                    const Py_ssize_t j = lo - 1;
                    // `xd` equal to the last abscissa takes its ordinate directly, so `j + 1` is
                    // never read past the end.
                    if (j == n - 1 || at(0, j) == xd) res = at(1, j);
                    else {
                        const double slope = (at(1, j + 1) - at(1, j)) / (at(0, j + 1) - at(0, j));
                        res = slope * (xd - at(0, j)) + at(1, j);
                        // A NaN from the left point, for instance from infinite ordinates, is
                        // recomputed from the right point, then from equal ordinates.
                        if (std::isnan(res)) {
                            res = slope * (xd - at(0, j + 1)) + at(1, j + 1);
                            if (std::isnan(res) && at(1, j) == at(1, j + 1)) res = at(1, j);
                        }
                    }
                }
                PyBuffer_Release(&v);
                return res;
            }
            PyBuffer_Release(&v);
        } else {
            PyErr_Clear();
        }
    }
    // The fallback passes the original `x` object, not `xd`.
    if (profile == Py_None)
        raisef(PyExc_TypeError, "the temperature profile %s is not set (None)", name);
    // profile[0, :] and profile[1, :]
    Ref all = Ref::steal(PySlice_New(nullptr, nullptr, nullptr));
    Ref k0 = tuple_of({py(0).get(), all.get()});
    Ref k1 = tuple_of({py(1).get(), all.get()});
    Ref xp = Ref::steal(PyObject_GetItem(profile, k0.get()));
    Ref fp = Ref::steal(PyObject_GetItem(profile, k1.get()));
    PyObject* args[] = {x, xp.get(), fp.get()};
    // Called through the current `np.interp`, whichever function that is.
    Ref r = Ref::steal(PyObject_Vectorcall(fn.get(), args, 3, nullptr));
    return as_double(r.get());
}

// Uses the captured `empty`, whose default dtype is float64.
Ref new_array(Py_ssize_t n) { return call(numpy_own.empty, py((int64_t)n).get()); }

bool own_hstack() { return np_attr(n_hstack).get() == numpy_own.hstack; }

Ref hstack(std::initializer_list<double> head, PyObject* Y, std::initializer_list<double> tail) {
    Ref fn = np_attr(n_hstack);
    if (fn.get() == numpy_own.hstack) {
        F64 y(Y);
        if (y.ok()) {
            // Head {a}, three values of `Y` and tail {b, c} give n = 6.
            const Py_ssize_t n = (Py_ssize_t)head.size() + y.size() + (Py_ssize_t)tail.size();
            Ref out = new_array(n);
            F64 o(out.get(), true);
            if (!o.ok()) raise(PyExc_SystemError, "new array without a float64 buffer");
            Py_ssize_t k = 0;
            for (double v : head) o[k++] = v;
            for (Py_ssize_t i = 0; i < y.size(); ++i) o[k++] = y[i];
            for (double v : tail) o[k++] = v;
            return out;
        }
    }
    Ref t = Ref::steal(PyTuple_New((Py_ssize_t)(head.size() + 1 + tail.size())));
    Py_ssize_t k = 0;
    for (double v : head) PyTuple_SET_ITEM(t.get(), k++, py(v).release());
    // `PyTuple_SET_ITEM` steals a reference, so `Y` needs one of its own.
    Py_INCREF(Y);
    PyTuple_SET_ITEM(t.get(), k++, Y);
    for (double v : tail) PyTuple_SET_ITEM(t.get(), k++, py(v).release());
    // The tuple is passed as the single sequence that `hstack` joins.
    return call(fn.get(), t.get());
}

double np_dot(PyObject* a, PyObject* b) {
    Ref fn = np_attr(n_dot);
    PyObject* args[] = {a, b};
    Ref r = Ref::steal(PyObject_Vectorcall(fn.get(), args, 2, nullptr));
    return as_double(r.get());
}

Ref np_sum_product(PyObject* a, PyObject* b) {
    // Elementwise product, then `np.sum`; the result stays a Python object.
    Ref p = Ref::steal(PyNumber_Multiply(a, b));
    Ref fn = np_attr(n_sum);
    return call(fn.get(), p.get());
}

namespace {

// NumPy's pairwise summation of float64 (blocks of eight partial sums).
double pairwise(const F64& a, const F64& b, Py_ssize_t lo, Py_ssize_t n) {
    auto x = [&](Py_ssize_t i) { return a[lo + i] * b[lo + i]; };
    // Fewer than eight terms are summed in order from 0.0.
    if (n < 8) {
        double res = 0.0;
        for (Py_ssize_t i = 0; i < n; ++i) res += x(i);
        return res;
    }
    if (n <= 128) {
        double r[8];
        for (int j = 0; j < 8; ++j) r[j] = x(j);
        Py_ssize_t i = 8;
        // Whole blocks of eight go into the eight accumulators. For n = 20, terms 0–15 fill them
        // and terms 16–19 are added one by one after the accumulators are combined.
        for (; i < n - (n % 8); i += 8)
            for (int j = 0; j < 8; ++j) r[j] += x(i + j);
        double res = ((r[0] + r[1]) + (r[2] + r[3])) + ((r[4] + r[5]) + (r[6] + r[7]));
        for (; i < n; ++i) res += x(i);
        return res;
    }
    // For n = 200: n2 is 100, rounded down to 96, so the halves are 96 and 104 terms.
    Py_ssize_t n2 = n / 2;
    n2 -= n2 % 8;
    return pairwise(a, b, lo, n2) + pairwise(a, b, lo + n2, n - n2);
}

}  // namespace

double sum_product(PyObject* a, PyObject* b) {
    Ref fn = np_attr(n_sum);
    if (fn.get() == numpy_own.sum) {
        F64 u(a), v(b);
        // Unequal sizes go to NumPy, which broadcasts them or raises.
        if (u.ok() && v.ok() && u.size() == v.size()) {
            // Floating-point conditions raised by the loop are reported through NumPy, as its own
            // sum would report them.
            FpWatch fp;
            // Adding 0.0 turns a result of -0.0 into +0.0.
            const double s = 0.0 + pairwise(u, v, 0, u.size());
            fp.report();
            return s;
        }
    }
    Ref p = Ref::steal(PyNumber_Multiply(a, b));
    return as_double(call(fn.get(), p.get()).get());
}

}  // namespace bind
