/*
 * Moves errors between C++ and the interpreter for the binding layer. raise, raisef and fail leave
 * a Python exception set and throw Error, and set_from_cpp_exception turns a caught C++ exception
 * back into a Python one. The quiet readers clear any error and answer nothing, while the integer
 * conversions throw with the exception pending. Each Name registers itself during static
 * construction, and intern_all later makes the interned strings. The diagnostics fetch and restore
 * the pending exception in order to print it, extend its message or add traceback entries.
 */
#include "core.hpp"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <ios>
#include <new>
#include <stdexcept>
#include <typeinfo>

namespace bind {

Globals g;

void raise(PyObject* type, const char* msg) {
    PyErr_SetString(type, msg);
    throw Error{};
}

void raisef(PyObject* type, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    PyErr_FormatV(type, fmt, ap);
    va_end(ap);
    throw Error{};
}

void warn(const std::string& text) {
    // PyErr_WarnEx answers below zero when a warnings filter turns the warning into an error; that
    // exception is then pending, so fail() carries it out.
    if (PyErr_WarnEx(PyExc_UserWarning, text.c_str(), 1) < 0) fail();
}

void warnf(const char* fmt, ...) {
    va_list ap, again;
    va_start(ap, fmt);
    va_copy(again, ap);
    // A null buffer only measures the text, and the copied list serves the second pass because the
    // first consumes ap. For example, "%g" with 0.5 measures 3, so a 3-character string is made
    // and 4 bytes are written, the terminator included. A negative n, an encoding error, gives
    // empty text.
    const int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string text((size_t)(n > 0 ? n : 0), '\0');
    std::vsnprintf(text.data(), text.size() + 1, fmt, again);
    va_end(again);
    warn(text);
}

Ref quiet_item(PyObject* seq, Py_ssize_t j) {
    // A negative j is refused here, because PySequence_GetItem would count it from the end.
    if (!seq || seq == Py_None || j < 0) return Ref();
    PyObject* v = PySequence_GetItem(seq, j);
    if (!v) PyErr_Clear();
    return Ref(v);
}

std::optional<std::string> quiet_text(PyObject* o) {
    if (!o || !PyUnicode_Check(o)) return std::nullopt;
    Py_ssize_t n = 0;
    const char* s = PyUnicode_AsUTF8AndSize(o, &n);
    if (!s) {
        PyErr_Clear();
        return std::nullopt;
    }
    return std::string(s, (size_t)n);
}

// A C API conversion that answers -1 with an error set where it fails.
template <class T>
static std::optional<T> quiet_as(PyObject* o, T (*convert)(PyObject*)) {
    const T v = convert(o);
    // -1 is also a legal value, as PyLong_AsLong of -1 shows, so it means failure only when an
    // error is pending.
    if (v == (T)-1 && PyErr_Occurred()) {
        PyErr_Clear();
        return std::nullopt;
    }
    return v;
}

std::optional<double> quiet_double(PyObject* o) {
    return o ? quiet_as<double>(o, PyFloat_AsDouble) : std::nullopt;
}

std::optional<long> quiet_long(PyObject* o) {
    // Only ints pass, so a float or an object with __index__ answers nullopt rather than being
    // converted.
    return o && PyLong_Check(o) ? quiet_as<long>(o, PyLong_AsLong) : std::nullopt;
}

std::optional<Py_ssize_t> quiet_length(PyObject* o) {
    return o ? quiet_as<Py_ssize_t>(o, PyObject_Length) : std::nullopt;
}

// _PyType_Lookup searches the dictionaries of the type's MRO without calling any descriptor or
// __getattr__.
bool type_has(PyObject* o, PyObject* name) { return o && _PyType_Lookup(Py_TYPE(o), name) != nullptr; }

// Built on first use, so Name objects constructed in other translation units can register before
// this one is initialised.
static std::vector<Name*>& name_registry() {
    static std::vector<Name*> r;
    return r;
}

// The registry keeps this pointer for the life of the program, so a Name needs static storage.
Name::Name(const char* t) : text(t) { name_registry().push_back(this); }

bool intern_all() {
    for (Name* n : name_registry()) {
        // Names interned already are skipped, so a call after a partial failure retries only the
        // rest.
        if (n->obj) continue;
        n->obj = PyUnicode_InternFromString(n->text);
        if (!n->obj) return false;
    }
    return true;
}

// Integer conversion in the manner of the interpreter's `int()` for numbers,
// refusing objects without `__int__`/`__index__`.
static Ref to_pylong(PyObject* o) {
    // An int or int subclass is used as it is. nb_int is tried before nb_index, so a float
    // truncates toward zero: 2.7 gives 2 and -2.7 gives -2.
    if (PyLong_Check(o)) return Ref::borrow(o);
    PyNumberMethods* nb = Py_TYPE(o)->tp_as_number;
    PyObject* r = nullptr;
    if (nb && nb->nb_int) r = nb->nb_int(o);
    else if (nb && nb->nb_index) r = nb->nb_index(o);
    else raise(PyExc_TypeError, "an integer is required");
    if (!r) fail();
    // A slot may return something that is not an int; that result is released and the call refused
    // with TypeError.
    if (!PyLong_Check(r)) {
        PyErr_Format(PyExc_TypeError, "__int__ returned non-int (type %.200s)", Py_TYPE(r)->tp_name);
        Py_DECREF(r);
        fail();
    }
    return Ref(r);
}

long as_long(PyObject* o) {
    Ref l = to_pylong(o);
    long v = PyLong_AsLong(l.get());
    if (v == -1 && PyErr_Occurred()) fail();
    return v;
}

int as_int(PyObject* o) {
    long v = as_long(o);
    // The bounds are 32-bit: 2**31 = 2147483648 exceeds INT32_MAX and raises OverflowError.
    if (v < INT32_MIN || v > INT32_MAX) raise(PyExc_OverflowError, "value too large to convert to int");
    return (int)v;
}

size_t as_size_t(PyObject* o) {
    Ref l = to_pylong(o);
    // The sign is tested first, so -1 gets this message rather than the one from PyLong_AsSize_t.
    if (_PyLong_Sign(l.get()) < 0) raise(PyExc_OverflowError, "can't convert negative value to size_t");
    size_t v = PyLong_AsSize_t(l.get());
    if (v == (size_t)-1 && PyErr_Occurred()) fail();
    return v;
}

int64_t as_index64(PyObject* o) {
    // PyNumber_Index refuses floats with TypeError, and steal throws on its NULL.
    Ref l = Ref::steal(PyNumber_Index(o));
    long long v = PyLong_AsLongLong(l.get());
    if (v == -1 && PyErr_Occurred()) fail();
    return (int64_t)v;
}

template <class E, class Conv>
static void fill_impl(std::vector<E>& out, PyObject* it, Conv conv) {
    // Items collect in tmp and are swapped in only after the loop, so a throwing conversion or a
    // failing iterator leaves out untouched. hold releases each item even when conv throws.
    Ref iter = Ref::steal(PyObject_GetIter(it));
    std::vector<E> tmp;
    while (PyObject* item = PyIter_Next(iter.get())) {
        Ref hold(item);
        tmp.push_back(conv(item));
    }
    // PyIter_Next answers NULL both at the end and on error; only the pending error tells the two
    // apart.
    if (PyErr_Occurred()) fail();
    out.swap(tmp);
}

void fill_from_iterable(std::vector<double>& out, PyObject* it) { fill_impl(out, it, as_double); }
void fill_from_iterable(std::vector<int>& out, PyObject* it) { fill_impl(out, it, as_int); }

Ref tuple_of(std::initializer_list<PyObject*> items) {
    // PyTuple_SET_ITEM steals a reference, hence the incref of each item; items must not be null.
    Ref t = Ref::steal(PyTuple_New((Py_ssize_t)items.size()));
    Py_ssize_t i = 0;
    for (PyObject* o : items) {
        Py_INCREF(o);
        PyTuple_SET_ITEM(t.get(), i++, o);
    }
    return t;
}

static Name n_np("np");

Ref np() {
    // A missing name and a lookup error both answer null, and only the first gets the
    // interpreter's NameError text; an unset module_dict counts as missing.
    PyObject* m = g.module_dict ? PyDict_GetItemWithError(g.module_dict, n_np) : nullptr;
    if (!m) {
        if (!PyErr_Occurred()) PyErr_Format(PyExc_NameError, "name '%U' is not defined", n_np.obj);
        fail();
    }
    return Ref::borrow(m);
}

void add_traceback(const char* qualname, const char* file, int line) { _PyTraceback_Add(qualname, file, line); }

void add_traceback_here(const char* qualname, const std::source_location where) {
    std::string f = where.file_name();
    // The path keeps what follows the last "/src/": ".../proj/src/binding/core.cpp" becomes
    // "binding/core.cpp".
    size_t k = f.rfind("/src/");
    if (k != std::string::npos) f = f.substr(k + 5);
    _PyTraceback_Add(qualname, f.c_str(), (int)where.line());
}

void write_unraisable(const char* qualname) {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    if (!type) return;  // nothing to report
    // Normalising makes value an instance, so the traceback can be attached to it.
    PyErr_NormalizeException(&type, &value, &tb);
    if (tb && value) PyException_SetTraceback(value, tb);
    // Print the traceback ourselves: PyErr_Print would exit on SystemExit.
    Py_XINCREF(type);
    Py_XINCREF(value);
    Py_XINCREF(tb);
    PyErr_Display(type, value, tb);
    PyErr_Clear();
    // The context first, so that a failure to make it cannot replace the exception.
    PyObject* ctx = PyUnicode_FromString(qualname);
    PyErr_Clear();
    PyErr_Restore(type, value, tb);
    // PyErr_WriteUnraisable consumes the restored exception and reports it with ctx as its
    // context.
    PyErr_WriteUnraisable(ctx ? ctx : Py_None);
    Py_XDECREF(ctx);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(tb);
    PyErr_Clear();
}

void add_hint(const char* hint) {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    if (type) {
        PyErr_NormalizeException(&type, &value, &tb);
        // Only a plain message: an exception built with other arguments keeps them.
        Ref args(value ? PyObject_GetAttrString(value, "args") : nullptr);  // nullable: no throw here
        PyObject* msg = args && PyTuple_Check(args.get()) && PyTuple_GET_SIZE(args.get()) == 1
                            ? PyTuple_GET_ITEM(args.get(), 0) : nullptr;
        if (msg && PyUnicode_Check(msg)) {
            Ref tail(PyUnicode_FromFormat(": %s", hint));
            // Tailmatch in direction 1 tests the suffix, so a repeated hint is added once: "bad
            // value" with hint "x" becomes "bad value: x", and a second call leaves it as it is.
            if (tail && PyUnicode_Tailmatch(msg, tail.get(), 0, PY_SSIZE_T_MAX, 1) == 0) {
                Ref text(PyUnicode_Concat(msg, tail.get()));
                Ref new_args(text ? PyTuple_Pack(1, text.get()) : nullptr);
                if (new_args) PyObject_SetAttrString(value, "args", new_args.get());
            }
        }
        PyErr_Clear();  // a failure above leaves the message as it was
    }
    PyErr_Restore(type, value, tb);
}

std::string code_not_name_hint(std::string_view field, std::string_view property, PyObject* value,
                               std::span<const char* const> names, int first) {
    std::optional<std::string> given = quiet_text(value);
    if (!given) return {};
    // The default text is the whole range; with first 1 and names a, b, c it is "1 to 3", and a
    // given "b" makes it "2 for \"b\"".
    std::string codes = std::to_string(first) + " to " + std::to_string(first + (int)names.size() - 1);
    int code = first;
    for (const char* n : names) {
        if (*given == n) codes = std::to_string(code) + " for \"" + n + "\"";
        ++code;
    }
    return std::string(field) + " takes the integer code (" + codes + "); the name goes to " + std::string(property);
}

void set_from_cpp_exception() {
    try {
        // Rethrowing the exception being handled dispatches on its type, so this must run inside a
        // catch block. The clauses are tested in order, so the specific standard exceptions come
        // before std::exception, and an Error with nothing pending becomes RuntimeError.
        throw;
    } catch (Error&) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "Unknown exception");
    } catch (const std::bad_alloc& e) {
        PyErr_SetString(PyExc_MemoryError, e.what());
    } catch (const std::bad_cast& e) {
        PyErr_SetString(PyExc_TypeError, e.what());
    } catch (const std::bad_typeid& e) {
        PyErr_SetString(PyExc_TypeError, e.what());
    } catch (const std::domain_error& e) {
        PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const std::invalid_argument& e) {
        PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const std::ios_base::failure& e) {
        PyErr_SetString(PyExc_IOError, e.what());
    } catch (const std::out_of_range& e) {
        PyErr_SetString(PyExc_IndexError, e.what());
    } catch (const std::overflow_error& e) {
        PyErr_SetString(PyExc_OverflowError, e.what());
    } catch (const std::range_error& e) {
        PyErr_SetString(PyExc_ArithmeticError, e.what());
    } catch (const std::underflow_error& e) {
        PyErr_SetString(PyExc_ArithmeticError, e.what());
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "Unknown exception");
    }
}

}  // namespace bind
