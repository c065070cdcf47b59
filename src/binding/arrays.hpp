// Element access to NumPy arrays and one-dimensional double buffers.
#pragma once

#include "core.hpp"  // Python.h first

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Only the array and descriptor layouts (stable across NumPy's 1.x and 2.x ABIs);
// nothing from NumPy's function table.
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/ndarraytypes.h>

namespace bind {

// The views of one call from Python: while a method of the module runs, the
// buffer of each float64 array it touches is exported once and shared by all
// element accesses; the views are released when the outermost call returns,
// so no pointer into an array outlives the call that made it.
struct CallScope {
    CallScope();
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};

// One-off element access as `a[i]` / `a[i] = v`, converted to double.
inline double item(PyObject* arr, Py_ssize_t i);
void set_item(PyObject* arr, Py_ssize_t i, double v);
// The same through the array's own item access, never a buffer.
double generic_item(PyObject* arr, Py_ssize_t i);
void generic_set_item(PyObject* arr, Py_ssize_t i, double v);
// `a[i]` as the array's own element object (a NumPy scalar).
Ref element(PyObject* arr, Py_ssize_t i);
// Length as `len(a)`.
Py_ssize_t length(PyObject* arr);

// NumPy's IndexError for index i on an axis of size n.
[[noreturn]] void index_error(Py_ssize_t i, Py_ssize_t n, int axis = 0);
// The IndexError of a typed buffer's element access (a `double[:]` argument).
[[noreturn]] void buffer_index_error();

// A double at any address, read and written byte-wise: a buffer may place its
// doubles off their alignment (np.frombuffer at an odd offset), where a double&
// is undefined behaviour. On aligned memory the compiler emits the plain load
// and store.
inline double load(const char* p) {
    double v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store(char* p, double v) { std::memcpy(p, &v, sizeof v); }

// One such element, used as a double& is.
class F64Ref {
    char* p_;

public:
    explicit F64Ref(char* p) : p_(p) {}
    F64Ref(const F64Ref&) = default;
    operator double() const { return load(p_); }
    F64Ref& operator=(double v) {
        store(p_, v);
        return *this;
    }
    F64Ref& operator=(const F64Ref& o) { return *this = double(o); }
    F64Ref& operator+=(double d) { return *this = double(*this) + d; }
    F64Ref& operator-=(double d) { return *this = double(*this) - d; }
};

// True when every element at data + i * stride is aligned for a double.
inline bool aligned_f64(const void* data, Py_ssize_t stride) {
    return (((uintptr_t)data | (uintptr_t)stride) & (alignof(double) - 1)) == 0;
}

// Where the elements of a one-dimensional float64 array lie in memory. Its
// element access (operator[], slot, zero) takes them for aligned doubles: every
// span handed out is aligned (a buffer that holds them elsewhere gives none);
// only DoubleBuf keeps an unaligned one inside, read and written byte-wise.
struct F64Span {
    char* data = nullptr;
    Py_ssize_t n = 0;
    Py_ssize_t stride = 0;
    double& operator[](Py_ssize_t i) const { return *reinterpret_cast<double*>(data + i * stride); }
    // The element at index i (a negative one counts from the end), null outside.
    double* slot(Py_ssize_t i) const {
        const Py_ssize_t j = i < 0 ? i + n : i;
        return (size_t)j < (size_t)n ? &(*this)[j] : nullptr;
    }
    // Every element = 0.0, in index order.
    void zero() const {
        if (stride == (Py_ssize_t)sizeof(double)) std::fill_n(reinterpret_cast<double*>(data), n, 0.0);
        else
            for (Py_ssize_t i = 0; i < n; ++i) (*this)[i] = 0.0;
    }
};

// True when both spans hold elements and their memory may overlap (one written,
// the other read); for any element positions, aligned or not.
bool overlap(const F64Span& a, const F64Span& b);

// An exact numpy.ndarray that is one-dimensional, aligned, native float64 (and
// writeable when asked): its elements as its buffer would give them, read from
// the array object itself, which is far cheaper than exporting a buffer. False,
// with nothing pending, for any other object (those take the buffer protocol).
// The span stays valid only while the array is held and no code has run that
// might resize it.
inline bool plain_f64(PyObject* arr, bool writable, F64Span& out);
// True for an exact one-dimensional ndarray of float64, integers or booleans.
bool plain_numeric(PyObject* arr);

// Item access on an ndarray-typed field, with the semantics of `a[i]` and
// `a[i] = v` (negative indices count from the end; NumPy's IndexError outside).
// Float64 one-dimensional arrays are read and written in place, any other array
// through the array's own item access.
class Items {
    Py_buffer own_{};
    bool own_held_ = false;   // own_ holds an export
    bool pinned_ = false;     // a second reference to the array, in place of an export's
    bool direct_ = false;     // span_ is valid
    F64Span span_;
    PyObject* arr_ = nullptr;  // held: item access may run code that drops the field's reference

public:
    explicit Items(PyObject* arr);
    ~Items() {
        if (own_held_) PyBuffer_Release(&own_);
        if (pinned_) Py_DECREF(arr_);
        Py_XDECREF(arr_);
    }
    Items(const Items&) = delete;
    Items& operator=(const Items&) = delete;

    Py_ssize_t size() const { return direct_ ? span_.n : length(arr_); }
    // True when the array is read and written as float64 in place.
    bool direct() const { return direct_; }
    double get(Py_ssize_t i) const { return direct_ ? span_[wrap(i)] : generic_item(arr_, i); }
    void set(Py_ssize_t i, double v) {
        if (direct_) span_[wrap(i)] = v;
        else generic_set_item(arr_, i, v);
    }
    void add(Py_ssize_t i, double d) { set(i, get(i) + d); }
    // True when elements are read and written in place (no code of the array runs).
    bool viewed() const { return direct_; }
    // True when both are viewed and their memory may overlap (one written, the other read).
    bool overlaps(const Items& o) const { return direct_ && o.direct_ && overlap(span_, o.span_); }

private:
    Py_ssize_t wrap(Py_ssize_t i) const {
        Py_ssize_t n = span_.n;
        Py_ssize_t j = i < 0 ? i + n : i;
        if (j < 0 || j >= n) index_error(i, n);
        return j;
    }
};

// A `double[:]` parameter: a writable one-dimensional buffer of doubles, held
// (an exported buffer, or a reference to a plain float64 ndarray) for the call.
// Its elements may lie at any address: at() reads and writes them byte-wise.
class DoubleBuf {
    Py_buffer view_{};
    bool exported_ = false;
    PyObject* obj_ = nullptr;  // owned when read in place without an export
    F64Span span_;             // where the elements lie (aligned or not)

public:
    DoubleBuf() = default;
    DoubleBuf(PyObject* obj, const char* argname);
    // Part of a plain float64 array (see plain_f64), the array held for the call.
    DoubleBuf(PyObject* owner, F64Span part) : obj_(owner), span_(part) { Py_INCREF(owner); }
    DoubleBuf(DoubleBuf&& o) noexcept
        : view_(o.view_), exported_(o.exported_), obj_(o.obj_), span_(o.span_) {
        o.exported_ = false;
        o.obj_ = nullptr;
    }
    DoubleBuf(const DoubleBuf&) = delete;
    ~DoubleBuf() {
        if (exported_) PyBuffer_Release(&view_);
        Py_XDECREF(obj_);
    }
    bool is_none() const { return !exported_ && !obj_; }
    Py_ssize_t size() const { return span_.n; }
    // The elements as aligned doubles in place: empty for None and for a buffer
    // whose doubles are not aligned (at() reaches those).
    F64Span span() const { return aligned() ? span_ : F64Span{}; }
    PyObject* obj() const { return exported_ ? view_.obj : obj_ ? obj_ : Py_None; }
    // Bounds-tested access: IndexError "Out of bounds on buffer access (axis 0)".
    F64Ref at(Py_ssize_t i) {
        if (is_none()) none_subscript();
        if (i < 0) i += span_.n;
        if (i < 0 || i >= span_.n) buffer_index_error();
        return F64Ref(span_.data + i * span_.stride);
    }
    // The same with None taken for an empty buffer: the IndexError, not the TypeError.
    F64Ref at_none_empty(Py_ssize_t i) {
        if (is_none()) buffer_index_error();
        return at(i);
    }
    // Every element = 0.0, in index order (nothing for None).
    void zero();
    // True when the memory of both may overlap.
    bool overlaps(const DoubleBuf& o) const { return overlap(span_, o.span_); }

private:
    bool aligned() const { return aligned_f64(span_.data, span_.stride); }
    [[noreturn]] static void none_subscript();
};

// The elements of an exact one-dimensional float64 ndarray, read through its
// buffer: the values its `tolist()` gives, without the list. False, with `out`
// untouched and no exception pending, for any other object.
bool read_float64_array(PyObject* arr, std::vector<double>& out);

// True for the buffer format of a native float64 ("d", native or little-endian order).
bool plain_double_format(const char* f);
// True for a buffer of native float64 elements in `ndim` dimensions.
bool native_double(const Py_buffer& v, int ndim);

// Writes `A[i, j] = v` into a two-dimensional array with NumPy's indexing rules:
// in place for a writable float64 matrix (one view for every write of the
// writer), by item assignment for any other array.
class MatrixWriter {
    Ref a_;
    Py_buffer view_{};
    bool have_ = false;

public:
    explicit MatrixWriter(PyObject* A);
    ~MatrixWriter() {
        if (have_) PyBuffer_Release(&view_);
    }
    MatrixWriter(const MatrixWriter&) = delete;
    MatrixWriter& operator=(const MatrixWriter&) = delete;
    void set(Py_ssize_t i, Py_ssize_t j, double v) {
        if (!have_) return assign(i, j, v);
        const Py_ssize_t idx[2] = {i, j};
        Py_ssize_t offset = 0;
        for (int ax = 0; ax < 2; ++ax) {
            const Py_ssize_t n = view_.shape[ax];
            const Py_ssize_t k = idx[ax] < 0 ? idx[ax] + n : idx[ax];
            if (k < 0 || k >= n) index_error(idx[ax], n, ax);
            offset += k * view_.strides[ax];
        }
        store(static_cast<char*>(view_.buf) + offset, v);
    }

private:
    void assign(Py_ssize_t i, Py_ssize_t j, double v);  // by item assignment
};
// One write `A[i, j] = v`.
inline void set_item(PyObject* A, Py_ssize_t i, Py_ssize_t j, double v) { MatrixWriter(A).set(i, j, v); }

// The three central diagonals of a float64 matrix, as `np.diagonal` gives them
// at offsets -1, 0 and 1; false for any other array.
bool diagonals(PyObject* A, std::vector<double>& lower, std::vector<double>& diag, std::vector<double>& upper);

// `np.array(x, float)` as a vector of its values; an array of any other
// dimension than one is refused, `who` named as the function that takes it.
std::vector<double> float_vector(PyObject* x, const char* who);

// `np.<name>(*args)` through the module's `np`.
Ref np_call(PyObject* name, std::initializer_list<PyObject*> args);
// A new float64 array through the module's `np`: `np.zeros(n)`.
Ref zeros(Py_ssize_t n);
// `np.zeros_like(X)`, but a float64 array when X holds integers or booleans (rates
// must not be truncated); a plain float64 vector goes through `np.zeros(n)`.
Ref zeros_like_float(PyObject* X);
// NumPy's sum and dot of float arrays, added in index order, with NumPy's errors.
double sum(PyObject* a);
double dot(PyObject* a, PyObject* b);

// std::vector access with an IndexError instead of undefined behaviour.
template <class V, std::integral I>
auto& at(V& v, I i) {
    if constexpr (std::is_signed_v<I>) {
        if (i < 0 || (size_t)i >= v.size())
            raisef(PyExc_IndexError, "index %lld is out of range for a native array of size %zu", (long long)i,
                   v.size());
    } else if ((size_t)i >= v.size()) {
        raisef(PyExc_IndexError, "index %llu is out of range for a native array of size %zu",
               (unsigned long long)i, v.size());
    }
    return v.data()[(size_t)i];  // tested above
}
template <class V>
auto& at(V& v, SizeT i) {
    return at(v, i.v);
}

// NumPy's private mark on the writeable views broadcast_arrays returns: exporting
// a writeable buffer of one warns first, so such arrays take the buffer protocol.
constexpr unsigned warn_on_write = 1u << 31;

// The fields of an exact ndarray; null for any other object (subclasses may
// give their elements another way).
inline PyArrayObject* exact_ndarray(PyObject* o) {
    return g.ndarray && Py_IS_TYPE(o, (PyTypeObject*)g.ndarray) ? reinterpret_cast<PyArrayObject*>(o) : nullptr;
}

// The first extent of an exact ndarray of at least one dimension; -1 for any
// other object. Reads the array's fields only.
inline Py_ssize_t leading_extent(PyObject* o) {
    PyArrayObject* a = exact_ndarray(o);
    return a && PyArray_NDIM(a) >= 1 ? PyArray_DIMS(a)[0] : -1;
}

// The shape of an ndarray as NumPy prints it, "(56, 1)"; empty for any other
// object. Reads the array's fields only.
std::string shape_text(PyObject* o);

// Hints for values a conversion refused, for the classes' value_hint (empty where
// the value is not the case named):
// a number given as an array of one or more dimensions;
std::string number_not_array_hint(std::string_view name, PyObject* value);
// an array of one dimension (of `n` entries, where n >= 0) given in another shape;
std::string flat_array_hint(std::string_view name, std::string_view what, PyObject* value, Py_ssize_t n);
// a right-hand side f(t, y) called as f(y, t), as scipy.integrate.odeint calls it
// unless given tfirst=True: the time `t` given the state (an array) or the
// state `y` given the time (a float).
std::string time_first_hint(std::string_view name, PyObject* value);

// item() of any array but a plain float64 one: `Items(arr).get(i)`.
double items_item(PyObject* arr, Py_ssize_t i);

// In place from a plain float64 array (no code of the array runs), else through Items.
inline double item(PyObject* arr, Py_ssize_t i) {
    F64Span s;
    if (plain_f64(arr, false, s))
        if (const double* p = s.slot(i)) return *p;
    return items_item(arr, i);
}

inline bool plain_f64(PyObject* arr, bool writable, F64Span& out) {
    PyArrayObject* a = exact_ndarray(arr);
    if (!a || PyArray_NDIM(a) != 1) return false;
    const PyArray_Descr* d = PyArray_DESCR(a);
    if (d->type_num != NPY_DOUBLE || !PyArray_ISNBO(d->byteorder)) return false;
    const unsigned flags = (unsigned)PyArray_FLAGS(a);
    if (!(flags & NPY_ARRAY_ALIGNED)) return false;
    if (writable && (!(flags & NPY_ARRAY_WRITEABLE) || (flags & warn_on_write))) return false;
    out.data = static_cast<char*>(PyArray_DATA(a));
    out.n = PyArray_DIMS(a)[0];
    out.stride = PyArray_STRIDES(a)[0];
    return true;
}

}  // namespace bind
