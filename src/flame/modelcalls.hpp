// The classic model's steps at a grid point, as both classic flame solvers call
// them: the layer's held calls (the C++ body of the model's class unless a
// Python subclass or an instance attribute overrides it, by name on any other
// object), with the arguments each route takes.
#pragma once

#include "../csootmodel/sootmodel.hpp"
#include "../solvers/march.hpp"

namespace pyrandel::flame {

using namespace solvers;

// update_solution: by name an array made by np.array of the values (`objs` as
// the solver holds them, or floats made from `v`); the model's own body reads
// them from `scratch`, one four-element array for every point (the body keeps
// no reference to it).
void update_solution(PyObject* model, const double v[4], PyObject* const* objs, bind::Ref& scratch);
// Its diffus_coeff strategy, called, and its scrub_wdot attribute.
double diffus_coeff(PyObject* model);
bind::Ref scrub_wdot(PyObject* model);

// wdot_correction_soot[:, i] = the model's scrub_wdot after its
// update_scrub_wdot, at every point the solver evaluates in turn.
template <class S>
void scrub_columns(S* s) {
    const Py_ssize_t n = s->n_points;
    bind::Ref scratch;
    for (Py_ssize_t i = 0; i < n; ++i) {
        s->evaluate(i, scratch, false);
        CSootModel::held::update_scrub_wdot(s->soot_model);
        bind::Ref w = scrub_wdot(s->soot_model);
        set_column(s->wdot_correction_soot, i, w.get());
    }
}

}  // namespace pyrandel::flame
