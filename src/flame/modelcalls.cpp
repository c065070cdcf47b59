/*
 * Reaches the soot model's update_solution, diffus_coeff and scrub_wdot for the flame solvers,
 * through the C++ body when the model's class keeps its own and by name with Python objects
 * otherwise.
 */
#include "modelcalls.hpp"

namespace pyrandel::flame {

using bind::Name;
using bind::Ref;

namespace {

Name n_array("array");
Name n_diffus_coeff("diffus_coeff");
Name n_scrub_wdot("scrub_wdot");

}  // namespace

void update_solution(PyObject* model, const double v[4], PyObject* const* objs, Ref& scratch) {
    using D = bind::Dispatch<&CSootModel::update_solution_impl>;
    constexpr int mid = CSootModel::MID_update_solution;
    Ref hold = Ref::borrow(model);
    if (bind::own_bodies<CSootModel>(model, mid)) {
        D::run_with(reinterpret_cast<CSootModel*>(model), mid, [&] {
            // Made on the first point and only refilled afterwards.
            if (!scratch) scratch = bind::zeros(4);
            fill4(scratch.get(), v);
            return D::Args{bind::Arg<bind::NDArray>::from(scratch.get(), "solution")};
        });
        return;
    }
    Ref items[4];
    PyObject* o[4];
    for (int k = 0; k < 4; ++k) {
        if (objs) {
            o[k] = objs[k];
        } else {
            items[k] = bind::py(v[k]);
            o[k] = items[k].get();
        }
    }
    // PyList_SET_ITEM takes over a reference, so each value is increfed first and items keeps its
    // own.
    Ref list = Ref::steal(PyList_New(4));
    for (int k = 0; k < 4; ++k) {
        Py_INCREF(o[k]);
        PyList_SET_ITEM(list.get(), k, o[k]);
    }
    // The by-name route receives a NumPy array built from the four values.
    Ref fn = bind::getattr(bind::np().get(), n_array);
    Ref arr = bind::call(fn.get(), list.get());
    D::call_by_name(model, mid, arr.get());
}

double diffus_coeff(PyObject* model) {
    Ref r = bind::call_held_strategy<CSootModel>(model, &CSootModel::diffus_coeff, n_diffus_coeff);
    return bind::as_double(r.get());
}

Ref scrub_wdot(PyObject* model) { return bind::field_or_attr<CSootModel>(model, &CSootModel::scrub_wdot, n_scrub_wdot); }

}  // namespace pyrandel::flame
