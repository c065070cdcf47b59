// The modular models' steps at a grid point, as the modular flame solvers call
// them: the layer's held calls (the C++ body of the object's class unless a
// Python subclass or an instance attribute overrides it, by name on any other
// object), with the arguments each route takes.
#pragma once

#include "../../solvers/march.hpp"

namespace pyrandel::flame {

using namespace solvers;

// The monodisperse model's set_vars: by name a new array; its own body copies
// the values from `scratch`, one four-element array for every point.
void set_vars(PyObject* model, const double v[4], bind::Ref& scratch);

// The gas wrapper's update(T, P, X[:, j], rho, mu, mean_MW): by name with the
// column as a view, the own body with the column's values.
void update_gas_wrapper(PyObject* gas, double T, double P, PyObject* X, Py_ssize_t j, double rho, double mu,
                        double mean_MW);

}  // namespace pyrandel::flame
