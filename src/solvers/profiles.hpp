// What a flame solver takes from the flame and hands to Python: the flame's
// profiles interpolated onto the solver's grid, the species-by-point tables,
// the under-relaxation of the soot arrays and the progress line.
#pragma once

#include "../binding/numpy.hpp"

namespace pyrandel::solvers {

// NumPy's behaviour, as the solvers use it.
using bind::CheckedDiv;
using bind::column;
using bind::column_values;
using bind::FpWatch;
using bind::NumpyDiv;
using bind::put;
using bind::report_fp;
using bind::require_float64;
using bind::set_column;
using bind::set_row;

// np.interp(z, flame.grid, flame.<name>)
bind::Ref interp_profile(PyObject* z, PyObject* flame, PyObject* name);
// np.interp(z, flame.grid, flame.X[i, :])
bind::Ref interp_species(PyObject* z, PyObject* flame, Py_ssize_t i);
// np.interp(z, flame.grid, values)
bind::Ref interp_values(PyObject* z, PyObject* flame, PyObject* values);

// np.ones(n) * factor
bind::Ref ones_times(Py_ssize_t n, PyObject* factor);
// a * under + b * (1.0 - under) by NumPy's array arithmetic (a new array).
bind::Ref relax(PyObject* a1, PyObject* a0, double under);
// An array's values as doubles (any dtype NumPy converts: integers are not
// truncated), and a new float64 array holding v.
inline void values_of(PyObject* arr, std::vector<double>& out) {
    bind::Items it(arr);
    out.resize((size_t)it.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = it.get((Py_ssize_t)i);
}
inline bind::Ref array_of(const std::vector<double>& v) {
    bind::Ref a = bind::zeros((Py_ssize_t)v.size());
    bind::Items it(a.get());
    for (size_t i = 0; i < v.size(); ++i) it.set((Py_ssize_t)i, v[i]);
    return a;
}
// np.zeros((n_species, n_points))
bind::Ref species_by_point_zeros(int n_species, int n_points);

// arr[k] = v[k] for the four soot values.
void fill4(PyObject* arr, const double v[4]);

// "Time Step = k" through the interpreter's print.
void print_step(long k);

// Names shared by the solvers.
extern bind::Name n_TPX, n_mean_molecular_weight, n_solve_TDMA, n_species_names, n_n_species, n_grid, n_shape,
    n_density, n_T, n_viscosity, n_velocity, n_tolist;
// The particle model's floors N_agg_min, N_pri_min, C_tot_min, H_tot_min.
extern PyObject* const* const floor_names[4];

}  // namespace pyrandel::solvers
