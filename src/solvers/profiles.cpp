/*
 * Builds the Python calls the flame solvers make: np.interp of a flame's profiles onto a solver's
 * z, arrays from np.ones and np.zeros, under-relaxation by NumPy arithmetic and the progress line
 * through the builtin print. Each function looks its NumPy function up at call time, holds every
 * temporary in a Ref and returns a new reference. The Name objects below serve as attribute keys,
 * some shared with the solvers through the header.
 */
#include "profiles.hpp"

namespace pyrandel::solvers {

using bind::Name;
using bind::Ref;

Name n_TPX("TPX");
Name n_mean_molecular_weight("mean_molecular_weight");
Name n_solve_TDMA("solve_TDMA");
Name n_species_names("species_names");
Name n_n_species("n_species");
Name n_grid("grid");
Name n_shape("shape");
Name n_density("density");
Name n_T("T");
Name n_viscosity("viscosity");
Name n_velocity("velocity");
Name n_tolist("tolist");

namespace {

Name n_N_agg_min("N_agg_min"), n_N_pri_min("N_pri_min"), n_C_tot_min("C_tot_min"), n_H_tot_min("H_tot_min");
Name n_interp("interp"), n_X("X"), n_ones("ones"), n_zeros("zeros"), n_print("print");

}  // namespace

// Ordered N_agg, N_pri, C_tot, H_tot like Fields, so floor_names[v] names the floor of soot field
// v; it stores addresses, and the object is read at use.
PyObject* const* const floor_names[4] = {&n_N_agg_min.obj, &n_N_pri_min.obj, &n_C_tot_min.obj, &n_H_tot_min.obj};

// flame.grid and the named profile are fetched on every call, so a flame changed between calls is
// seen; z goes to np.interp as given.
Ref interp_profile(PyObject* z, PyObject* flame, PyObject* name) {
    Ref f = bind::getattr(bind::np().get(), n_interp);
    Ref fl = Ref::borrow(flame);
    Ref grid = bind::getattr(fl.get(), n_grid);
    Ref prof = bind::getattr(fl.get(), name);
    PyObject* args[] = {z, grid.get(), prof.get()};
    return Ref::steal(PyObject_Vectorcall(f.get(), args, 3, nullptr));
}

Ref interp_species(PyObject* z, PyObject* flame, Py_ssize_t i) {
    Ref f = bind::getattr(bind::np().get(), n_interp);
    Ref fl = Ref::borrow(flame);
    Ref grid = bind::getattr(fl.get(), n_grid);
    Ref X = bind::getattr(fl.get(), n_X);
    // The key is the tuple (i, slice(None)), which is flame.X[i, :]: species row i over every grid
    // point.
    Ref k = bind::py((int64_t)i), all = Ref::steal(PySlice_New(nullptr, nullptr, nullptr));
    Ref row = Ref::steal(PyObject_GetItem(X.get(), bind::tuple_of({k.get(), all.get()}).get()));
    PyObject* args[] = {z, grid.get(), row.get()};
    return Ref::steal(PyObject_Vectorcall(f.get(), args, 3, nullptr));
}

Ref interp_values(PyObject* z, PyObject* flame, PyObject* values) {
    Ref f = bind::getattr(bind::np().get(), n_interp);
    Ref fl = Ref::borrow(flame);
    Ref v = Ref::borrow(values);
    Ref grid = bind::getattr(fl.get(), n_grid);
    PyObject* args[] = {z, grid.get(), v.get()};
    return Ref::steal(PyObject_Vectorcall(f.get(), args, 3, nullptr));
}

// NumPy broadcasting applies the factor to each entry: n = 3 with factor 2.0 gives [2., 2., 2.].
Ref ones_times(Py_ssize_t n, PyObject* factor) {
    Ref f = bind::getattr(bind::np().get(), n_ones);
    Ref k = bind::py((int64_t)n);
    Ref o = bind::call(f.get(), k.get());
    Ref x = Ref::borrow(factor);
    return Ref::steal(PyNumber_Multiply(o.get(), x.get()));
}

// Weighted blend: under = 0.3, a1 = 10, a0 = 20 gives 10·0.3 + 20·0.7 = 17.
Ref relax(PyObject* a1, PyObject* a0, double under) {
    Ref x1 = Ref::borrow(a1), x0 = Ref::borrow(a0);
    Ref u = bind::py(under), w = bind::py(1.0 - under);
    Ref p1 = Ref::steal(PyNumber_Multiply(x1.get(), u.get()));
    Ref p0 = Ref::steal(PyNumber_Multiply(x0.get(), w.get()));
    return Ref::steal(PyNumber_Add(p1.get(), p0.get()));
}

Ref species_by_point_zeros(int n_species, int n_points) {
    Ref f = bind::getattr(bind::np().get(), n_zeros);
    Ref shape = bind::tuple_of({bind::py(n_species).get(), bind::py(n_points).get()});
    return bind::call(f.get(), shape.get());
}

void fill4(PyObject* arr, const double v[4]) {
    bind::Items it(arr);
    for (int k = 0; k < 4; ++k) it.set(k, v[k]);
}

void print_step(long k) {
    // Looked up in the builtins dict on each call; an absent entry with no error set becomes
    // Python's own NameError, while a lookup error already set propagates through bind::fail.
    PyObject* print = PyDict_GetItemWithError(PyEval_GetBuiltins(), n_print);
    if (!print) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_NameError, "name 'print' is not defined");
        bind::fail();
    }
    Ref hold = Ref::borrow(print);
    // With k = 5 the line reads "Time Step = 5".
    Ref line = Ref::steal(PyUnicode_FromFormat("Time Step = %ld", k));
    bind::call(hold.get(), line.get());
}

}  // namespace pyrandel::solvers
