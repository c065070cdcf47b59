/*
 * Gives the module element access to NumPy arrays as doubles, by three routes: exact
 * one-dimensional float64 ndarrays are read straight from their fields, other ndarrays through an
 * exported buffer, and anything else through Python item access. CallScope counts nested entries
 * into the module. While inside one, Items records each buffer it exports in a small global table
 * that later accesses to the same array reuse, and the outermost scope releases them all. Beyond
 * single elements it builds zeroed result arrays, copies whole vectors and matrix diagonals into
 * std::vector, sums and dots in index order, and composes hint text for refused values.
 */
#include "arrays.hpp"

#include <algorithm>
#include <cstring>

#include "numpy.hpp"

namespace bind {

// True only for an exact one-dimensional ndarray whose element type is boolean, an integer of any
// listed width, or float64; float32, complex, object and all other types give false, as does any
// subclass.
bool plain_numeric(PyObject* arr) {
    PyArrayObject* a = exact_ndarray(arr);
    if (!a || PyArray_NDIM(a) != 1) return false;
    switch (PyArray_DESCR(a)->type_num) {
    case NPY_BOOL: case NPY_BYTE: case NPY_UBYTE: case NPY_SHORT: case NPY_USHORT: case NPY_INT: case NPY_UINT:
    case NPY_LONG: case NPY_ULONG: case NPY_LONGLONG: case NPY_ULONGLONG: case NPY_DOUBLE:
        return true;
    default:
        return false;
    }
}

bool plain_double_format(const char* f) {
    if (!f) return false;
    // One optional byte-order prefix is skipped: "@", "=" or "<". A ">" or "!" is not skipped, so
    // its format fails the test. "<d" and "d" pass, while ">d" and "dd" fail.
    if (*f == '@' || *f == '=' || *f == '<') ++f;
    return f[0] == 'd' && f[1] == '\0';
}

bool native_double(const Py_buffer& v, int ndim) {
    // The itemsize is tested besides the format, so a view that passes always has 8-byte elements
    // that load and store can read.
    return v.ndim == ndim && v.itemsize == (Py_ssize_t)sizeof(double) && plain_double_format(v.format);
}

static bool is_native_double(const Py_buffer& v) { return native_double(v, 1); }

// Only the first stride is tested; with the data pointer that covers every element of a
// one-dimensional view.
static bool is_aligned(const Py_buffer& v) { return aligned_f64(v.buf, v.strides[0]); }

// The comparison works on the byte ranges the spans cover, not on element positions, so it holds
// for any strides, aligned or not; an empty span never overlaps.
bool overlap(const F64Span& a, const F64Span& b) {
    if (a.n == 0 || b.n == 0) return false;
    // Lowest address touched: with a negative stride the last element lies lowest. Example: data
    // 1000, n 3, stride -8 gives lo 984.
    auto lo = [](const F64Span& v) { return v.data + (v.stride < 0 ? (v.n - 1) * v.stride : 0); };
    // One past the highest byte touched; for the same example hi is 1000 + 8 = 1008. Two half-open
    // ranges overlap when each starts before the other ends.
    auto hi = [](const F64Span& v) { return v.data + (v.stride > 0 ? (v.n - 1) * v.stride : 0) + sizeof(double); };
    return lo(a) < hi(b) && lo(b) < hi(a);
}

namespace {

// Views shared within the outermost call; a handful of arrays per step.
struct Shared {
    PyObject* obj;
    Py_buffer view;
};
// At most this many arrays get a shared view in one outermost call; past that, an Items exports a
// view of its own each time it is built.
constexpr int max_shared = 12;
Shared shared[max_shared];
// Plain globals: n_shared counts the filled entries of shared, and depth counts the CallScopes now
// alive.
int n_shared = 0;
int depth = 0;

// Exports a strided buffer of any ndarray, subclasses included, and keeps it only when it is a
// one-dimensional native double view with aligned data and stride. On any refusal no view is held
// and no exception is pending, so the caller falls back to item access.
bool acquire(PyObject* arr, Py_buffer& view) {
    if (!arr || !g.ndarray || !PyObject_TypeCheck(arr, (PyTypeObject*)g.ndarray)) return false;
    // PyBUF_RECORDS asks for a writable buffer with strides and format, so a read-only array is
    // refused here and goes to item access.
    if (PyObject_GetBuffer(arr, &view, PyBUF_RECORDS) < 0) {
        PyErr_Clear();  // read-only or exotic: item access reports what NumPy says
        return false;
    }
    // Doubles off their alignment are reached through the array's item access.
    if (is_native_double(view) && is_aligned(view)) return true;
    PyBuffer_Release(&view);
    return false;
}

// Only the first dimension is read; every caller passes a view already tested as one-dimensional.
F64Span span_of(const Py_buffer& v) { return F64Span{static_cast<char*>(v.buf), v.shape[0], v.strides[0]}; }

}  // namespace

// Only the outermost scope's destructor releases the shared views; inner scopes just count.
CallScope::CallScope() { ++depth; }

CallScope::~CallScope() {
    if (--depth > 0) return;
    // Releasing may run arbitrary code (a buffer exporter's release hook).
    while (n_shared > 0) {
        // The count drops before each release, so code run by a release hook only sees entries
        // that are still held.
        --n_shared;
        PyBuffer_Release(&shared[n_shared].view);
    }
}

// Tries, in order: the in-place read of a plain float64 array, a view already shared in this call,
// a new shared view, and finally a view of its own. When every route fails, direct_ stays false
// and get and set go through the array's item access.
Items::Items(PyObject* arr) : arr_(arr) {
    Py_XINCREF(arr_);
    // A plain float64 array is read in place. Its memory stays put while held:
    // NumPy refuses to resize an array with references beyond its owner's, and
    // the second reference stands in for the one an exported buffer would hold.
    if (arr && plain_f64(arr, true, span_)) {
        Py_INCREF(arr);
        pinned_ = direct_ = true;
        return;
    }
    if (depth > 0) {
        for (int k = 0; k < n_shared; ++k)
            if (shared[k].obj == arr) {
                span_ = span_of(shared[k].view);
                direct_ = true;
                return;
            }
        // With the table full the code falls through to an export of its own, released by this
        // Items.
        if (n_shared < max_shared) {
            if (acquire(arr, shared[n_shared].view)) {
                shared[n_shared].obj = arr;
                span_ = span_of(shared[n_shared++].view);
                direct_ = true;
            }
            // A refused array returns here without a second export attempt; it is reached by item
            // access.
            return;
        }
    }
    // Outside any CallScope, or with the table full, the view belongs to this Items and its
    // destructor releases it.
    if (acquire(arr, own_)) {
        own_held_ = true;
        span_ = span_of(own_);
        direct_ = true;
    }
}

bool read_float64_array(PyObject* arr, std::vector<double>& out) {
    auto copy = [&out](const F64Span& s) {
        out.resize((size_t)s.n);
        // Contiguous data is copied with one memcpy. Any other stride, a negative one from a[::-1]
        // included, is read element by element through load.
        if (s.stride == (Py_ssize_t)sizeof(double)) {
            if (s.n > 0) std::memcpy(out.data(), s.data, (size_t)s.n * sizeof(double));
            return;
        }
        for (Py_ssize_t i = 0; i < s.n; ++i) out[(size_t)i] = load(s.data + i * s.stride);
    };
    F64Span s;
    // Read-only arrays are accepted here, since nothing is written.
    if (plain_f64(arr, false, s)) {
        copy(s);
        return true;
    }
    // Only NumPy's own type: a subclass may give its elements another way.
    if (!exact_ndarray(arr)) return false;
    Py_buffer view;
    // PyBUF_RECORDS_RO accepts read-only arrays. Alignment is not tested on this path because copy
    // reads through memcpy and load.
    if (PyObject_GetBuffer(arr, &view, PyBUF_RECORDS_RO) < 0) {
        PyErr_Clear();
        return false;
    }
    const bool ok = is_native_double(view);
    if (ok) {
        // The resize inside copy may throw; the view is released before the exception leaves.
        try {
            copy(span_of(view));
        } catch (...) {
            PyBuffer_Release(&view);
            throw;
        }
    }
    PyBuffer_Release(&view);
    return ok;
}

void index_error(Py_ssize_t i, Py_ssize_t n, int axis) {
    raisef(PyExc_IndexError, "index %zd is out of bounds for axis %d with size %zd", i, axis, n);
}
void buffer_index_error() { raise(PyExc_IndexError, "Out of bounds on buffer access (axis 0)"); }

// The Items lives only for this one read, so any view it exports is released before the value is
// returned.
double items_item(PyObject* arr, Py_ssize_t i) { return Items(arr).get(i); }
void set_item(PyObject* arr, Py_ssize_t i, double v) {
    F64Span s;
    // A writable plain array with an in-range index is written directly. An out-of-range index
    // falls through to Items, whose wrap raises NumPy's IndexError.
    if (plain_f64(arr, true, s))
        if (double* p = s.slot(i)) {
            *p = v;
            return;
        }
    Items(arr).set(i, v);
}

Ref element(PyObject* arr, Py_ssize_t i) {
    Ref a = Ref::borrow(arr);
    // The result is a new object from a[i], for example a NumPy scalar; a failure leaves its
    // exception pending for Ref::steal.
    return Ref::steal(PyObject_GetItem(a.get(), py((int64_t)i).get()));
}

double generic_item(PyObject* arr, Py_ssize_t i) {
    Ref v = element(arr, i);
    return as_double(v.get());
}

void generic_set_item(PyObject* arr, Py_ssize_t i, double v) {
    Ref k = py((int64_t)i);
    Ref x = py(v);
    // A failed assignment leaves the array's own exception pending, and fail throws it on.
    if (PyObject_SetItem(arr, k.get(), x.get()) < 0) fail();
}

Py_ssize_t length(PyObject* arr) {
    Py_ssize_t n = PyObject_Length(arr);
    // PyObject_Length returns -1 with an exception set for objects without a length.
    if (n < 0) fail();
    return n;
}

static Name n_zeros("zeros");
static Name n_zeros_like("zeros_like");
static Name n_array("array");

Ref np_call(PyObject* name, std::initializer_list<PyObject*> args) {
    // np's attribute is looked up on every call, so a replaced np function is the one called.
    Ref f = getattr(np().get(), name);
    Ref t = tuple_of(args);
    return Ref::steal(PyObject_Call(f.get(), t.get(), nullptr));
}

Ref zeros(Py_ssize_t n) {
    Ref f = getattr(np().get(), n_zeros);
    Ref k = py((int64_t)n);
    return call(f.get(), k.get());
}

Ref zeros_like_float(PyObject* X) {
    Ref fn = getattr(np().get(), n_zeros_like);
    Py_buffer view;
    bool have_view = false;
    if (X != Py_None && PyObject_CheckBuffer(X)) {
        // Only format and strides are requested, not writability. An object that refuses the
        // export is still passed to zeros_like, with its exception cleared.
        if (PyObject_GetBuffer(X, &view, PyBUF_FORMAT | PyBUF_STRIDES) == 0) have_view = true;
        else PyErr_Clear();
    }
    char f = 'd';
    Py_ssize_t n = 0;
    int ndim = 0;
    if (have_view) {
        // A buffer without a format holds unsigned bytes, as the buffer protocol defines.
        const char* fmt = view.format ? view.format : "B";
        // The index is 1 when a byte-order prefix is present and 0 otherwise, so "<d" gives 'd'
        // and "i" gives 'i'; only the first type character is kept.
        f = fmt[fmt[0] == '<' || fmt[0] == '=' || fmt[0] == '@'];
        // A zero-dimensional buffer gives n 0; n is used only on the one-dimensional shortcut.
        n = view.ndim ? view.shape[0] : 0;
        ndim = view.ndim;
        PyBuffer_Release(&view);
    }
    const NumpyOwn& nz = numpy_own;
    // A plain one-dimensional float64 array: np.zeros(n) is what zeros_like gives.
    if (have_view && fn.get() == nz.zeros_like && Py_IS_TYPE(X, (PyTypeObject*)g.ndarray) && ndim == 1 &&
        f == 'd')
        return call(nz.zeros, py((int64_t)n).get());
    // The field holds an ndarray or None.
    auto checked = [](Ref z) {
        // None passes; any other result must be an ndarray or a subclass of one.
        if (z.get() != Py_None && !PyObject_TypeCheck(z.get(), (PyTypeObject*)g.ndarray))
            raisef(PyExc_TypeError, "Cannot convert %.200s to %.200s", Py_TYPE(z.get())->tp_name,
                         ((PyTypeObject*)g.ndarray)->tp_name);
        return z;
    };
    Ref z = checked(call(fn.get(), X));
    if (z.get() == Py_None) return z;
    // Only boolean and integer formats, the characters listed, get a second call with dtype
    // float64. Example: an int32 X gives zeros_like(X, dtype="float64"), while float, complex and
    // unknown formats keep the first result.
    if (!have_view || !std::strchr("?bBhHiIlLqQnN", f)) return z;
    Ref args = tuple_of({X});
    Ref kw = Ref::steal(Py_BuildValue("{s:s}", "dtype", "float64"));
    return checked(Ref::steal(PyObject_Call(fn.get(), args.get(), kw.get())));
}


// NumPy sum and dot of float arrays, added in index order.
double sum(PyObject* a) {
    // None is refused with the TypeError its later division would raise.
    if (a == Py_None) raise(PyExc_TypeError, "unsupported operand type(s) for /: 'NoneType' and 'float'");
    Items v(a);
    double acc = 0.0;
    Py_ssize_t n = v.size();
    // The additions run strictly from index 0 upward, so the rounding follows that order.
    for (Py_ssize_t k = 0; k < n; ++k) acc += v.get(k);
    return acc;
}

double dot(PyObject* a, PyObject* b) {
    if (a == Py_None || b == Py_None)
        raisef(PyExc_TypeError, "unsupported operand type(s) for *: '%s' and '%s'",
                     a == Py_None ? "NoneType" : "float", b == Py_None ? "NoneType" : "float");
    Items u(a), v(b);
    Py_ssize_t n = u.size(), m = v.size();
    // The lengths must match; for example sizes 3 and 4 give "shapes (3,) and (4,) not aligned: 3
    // (dim 0) != 4 (dim 0)".
    if (n != m)
        raisef(PyExc_ValueError, "shapes (%zd,) and (%zd,) not aligned: %zd (dim 0) != %zd (dim 0)", n, m, n, m);
    double acc = 0.0;
    for (Py_ssize_t k = 0; k < n; ++k) acc += u.get(k) * v.get(k);
    return acc;
}


DoubleBuf::DoubleBuf(PyObject* obj, const char* argname) {
    (void)argname;
    // None leaves no export and no object, so is_none() is true and size() is 0.
    if (obj == Py_None) return;
    // A writable plain float64 array is held by a reference instead of an export.
    if (plain_f64(obj, true, span_)) {
        Py_INCREF(obj);  // holds the memory for the call, as an export would
        obj_ = obj;
        return;
    }
    // Any other object must export a writable, strided buffer; a refusal keeps the exporter's
    // exception and throws it.
    if (PyObject_GetBuffer(obj, &view_, PyBUF_RECORDS) < 0) fail();
    // The dimension count is copied before the release, since the view's fields are not read after
    // it.
    if (view_.ndim != 1) {
        int nd = view_.ndim;
        PyBuffer_Release(&view_);
        raisef(PyExc_ValueError, "Buffer has wrong number of dimensions (expected 1, got %d)", nd);
    }
    // Format and itemsize are tested but alignment is not, so span_ may be unaligned; at() and
    // zero() reach such elements byte-wise.
    if (!is_native_double(view_)) {
        // The format text is copied into a std::string before the release, because it lives in the
        // exporter's memory.
        std::string f = view_.format ? view_.format : "B";
        PyBuffer_Release(&view_);
        raisef(PyExc_ValueError, "Buffer dtype mismatch, expected 'double' but got '%s'", f.c_str());
    }
    exported_ = true;
    span_ = span_of(view_);
}

void DoubleBuf::zero() {
    // Aligned elements take F64Span::zero. For None the span is empty, so nothing is written on
    // either branch.
    if (aligned()) return span_.zero();
    for (Py_ssize_t i = 0; i < span_.n; ++i) store(span_.data + i * span_.stride, 0.0);
}

MatrixWriter::MatrixWriter(PyObject* A) : a_(Ref::borrow(A)) {
    // Objects that are not ndarrays keep have_ false, and every set goes through assign.
    if (!PyObject_TypeCheck(a_.get(), (PyTypeObject*)g.ndarray)) return;
    if (PyObject_GetBuffer(a_.get(), &view_, PyBUF_RECORDS) < 0) {
        PyErr_Clear();  // read-only or exotic: item assignment reports what NumPy says
        return;
    }
    // A two-dimensional native double view is kept for the writer's life; alignment is not needed,
    // since set writes through store.
    if (native_double(view_, 2)) have_ = true;
    else PyBuffer_Release(&view_);
}

void MatrixWriter::assign(Py_ssize_t i, Py_ssize_t j, double v) {
    // The key is the tuple (i, j), so the write follows A[i, j] = v with NumPy's own indexing and
    // errors.
    Ref key = tuple_of({py((int64_t)i).get(), py((int64_t)j).get()});
    Ref val = py(v);
    if (PyObject_SetItem(a_.get(), key.get(), val.get()) < 0) fail();
}

bool diagonals(PyObject* A, std::vector<double>& lower, std::vector<double>& diag, std::vector<double>& upper) {
    Ref a = Ref::borrow(A);
    if (!PyObject_TypeCheck(a.get(), (PyTypeObject*)g.ndarray)) return false;
    Py_buffer view;
    // A read-only view is accepted, since the diagonals are only read.
    if (PyObject_GetBuffer(a.get(), &view, PyBUF_RECORDS_RO) < 0) {
        PyErr_Clear();
        return false;
    }
    const bool ok = native_double(view, 2);
    if (ok) {
        const Py_ssize_t r = view.shape[0], c = view.shape[1];
        // Each element is read byte-wise, so any strides and alignment work.
        auto at = [&](Py_ssize_t i, Py_ssize_t j) {
            return load(static_cast<const char*>(view.buf) + i * view.strides[0] + j * view.strides[1]);
        };
        // Diagonal lengths: for r 3 and c 4, nd 3, nu 3, nl 2; for r 1 and c 1, nd 1, nu 0, nl 0.
        // The max with 0 keeps an empty matrix from giving negative lengths.
        const Py_ssize_t nd = std::min(r, c), nu = std::max<Py_ssize_t>(0, std::min(r, c - 1)),
                         nl = std::max<Py_ssize_t>(0, std::min(r - 1, c));
        diag.resize((size_t)nd);
        upper.resize((size_t)nu);
        lower.resize((size_t)nl);
        for (Py_ssize_t i = 0; i < nd; ++i) diag[(size_t)i] = at(i, i);
        for (Py_ssize_t i = 0; i < nu; ++i) upper[(size_t)i] = at(i, i + 1);
        for (Py_ssize_t i = 0; i < nl; ++i) lower[(size_t)i] = at(i + 1, i);
    }
    PyBuffer_Release(&view);
    return ok;
}

std::vector<double> float_vector(PyObject* x, const char* who) {
    Ref f = getattr(np().get(), n_array);
    PyObject* args[] = {x, (PyObject*)&PyFloat_Type};
    // np.array(x, float) is called with the float type as dtype; a conversion error stays pending
    // for Ref::steal.
    Ref arr = Ref::steal(PyObject_Vectorcall(f.get(), args, 2, nullptr));
    Py_buffer view;
    if (PyObject_GetBuffer(arr.get(), &view, PyBUF_RECORDS_RO) < 0) fail();
    const int nd = view.ndim;
    if (nd != 1) {
        PyBuffer_Release(&view);
        // A scalar becomes a zero-dimensional array and gets the IndexError that indexing it would
        // give; every other dimension count gets the ValueError naming who.
        if (nd == 0) raise(PyExc_IndexError, "too many indices for array: array is 0-dimensional, but 1 were indexed");
        raisef(PyExc_ValueError, "%s takes one-dimensional arrays, not %d-dimensional ones", who, nd);
    }
    std::vector<double> v((size_t)view.shape[0]);
    const char* base = static_cast<const char*>(view.buf);
    // Elements are read byte-wise through load, at the view's stride.
    for (size_t i = 0; i < v.size(); ++i) v[i] = load(base + (Py_ssize_t)i * view.strides[0]);
    PyBuffer_Release(&view);
    return v;
}

void DoubleBuf::none_subscript() { raise(PyExc_TypeError, "'NoneType' object is not subscriptable"); }

// ------------------------------------------------------------ hints

std::string shape_text(PyObject* o) {
    // Examples: shape (3,) gives "(3,)", (56, 1) gives "(56, 1)", and zero dimensions give "()".
    // Any object that is not an ndarray gives empty text.
    if (!o || !g.ndarray || !PyObject_TypeCheck(o, (PyTypeObject*)g.ndarray)) return {};
    PyArrayObject* a = reinterpret_cast<PyArrayObject*>(o);
    std::string s = "(";
    for (int k = 0; k < PyArray_NDIM(a); ++k)
        s += (k ? ", " : "") + std::to_string((long long)PyArray_DIMS(a)[k]);
    return s + (PyArray_NDIM(a) == 1 ? ",)" : ")");
}

// True for an ndarray, subclasses included, with one or more dimensions; NumPy scalars and
// zero-dimensional arrays give false.
static bool array_of_dims(PyObject* o) {
    return g.ndarray && PyObject_TypeCheck(o, (PyTypeObject*)g.ndarray) &&
           PyArray_NDIM(reinterpret_cast<PyArrayObject*>(o)) >= 1;
}

std::string number_not_array_hint(std::string_view name, PyObject* value) {
    if (!array_of_dims(value)) return {};
    return std::string(name) + " takes a number, not an array of shape " + shape_text(value);
}

std::string flat_array_hint(std::string_view name, std::string_view what, PyObject* value, Py_ssize_t n) {
    // Empty for non-arrays and for arrays that are already one-dimensional. Example: name "x0",
    // what "the state", n 3 and shape (3, 1) give "x0 takes the state as a one-dimensional array
    // of shape (3,), not an array of shape (3, 1)".
    if (!g.ndarray || !PyObject_TypeCheck(value, (PyTypeObject*)g.ndarray) ||
        PyArray_NDIM(reinterpret_cast<PyArrayObject*>(value)) == 1)
        return {};
    return std::string(name) + " takes " + std::string(what) + " as a one-dimensional array" +
           (n >= 0 ? " of shape (" + std::to_string((long long)n) + ",)" : std::string()) + ", not an array of shape " +
           shape_text(value);
}

std::string time_first_hint(std::string_view name, PyObject* value) {
    std::string given;
    // Only the parameter names "t" and "y" are considered; for any other name the hint is empty.
    if (name == "t" && array_of_dims(value))
        given = "t given an array of shape " + shape_text(value);
    else if (name == "y" && PyFloat_Check(value))
        given = "y given a float";
    else
        return {};
    return given + ": the right-hand side takes (t, y) and scipy.integrate.odeint calls f(y, t); pass tfirst=True";
}

}  // namespace bind
