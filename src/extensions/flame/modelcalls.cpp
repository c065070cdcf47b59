/*
 * Runs two model steps at one grid point along one of two routes. If the object's class still has
 * its own C++ body for the method, that body runs directly. Otherwise the method is called by name
 * with Python objects. set_vars keeps a caller-owned four-element scratch array for the direct
 * route. update_gas_wrapper passes column j's values directly, or the column object by name.
 */
#include "modelcalls.hpp"

#include "../gas/sootgas.hpp"
#include "../sootmodels/monodisperse.hpp"

namespace pyrandel::flame {

using bind::Ref;

void set_vars(PyObject* model, const double v[4], Ref& scratch) {
    using M = CMonodisperseSootModel;
    using D = bind::Dispatch<&M::set_vars_impl>;
    // Holds its own reference to model so the object stays alive for the whole call.
    Ref hold = Ref::borrow(model);
    if (bind::own_bodies<M>(model, M::MID_set_vars)) {
        D::run_with(reinterpret_cast<M*>(model), M::MID_set_vars, [&] {
            // Created on the first direct call and reused after that; the by-name route below
            // never touches scratch and builds a new array each call.
            if (!scratch) scratch = bind::zeros(4);
            fill4(scratch.get(), v);
            return D::Args{bind::DoubleBuf(scratch.get(), "vars")};
        });
        return;
    }
    Ref s = bind::zeros(4);
    fill4(s.get(), v);
    D::call_by_name(model, M::MID_set_vars, s.get());
}

void update_gas_wrapper(PyObject* gas, double T, double P, PyObject* X, Py_ssize_t j, double rho, double mu,
                        double mean_MW) {
    using D = bind::Dispatch<&CSootGas::update_impl>;
    Ref hold = Ref::borrow(gas);
    if (bind::own_bodies<CSootGas>(gas, CSootGas::MID_update)) {
        std::vector<double> x;
        column_values(X, j, x);
        D::run(reinterpret_cast<CSootGas*>(gas), CSootGas::MID_update, T, P, std::move(x), rho, mu, mean_MW);
        return;
    }
    Ref col = column(X, j);
    D::call_by_name(gas, CSootGas::MID_update, bind::py(T).get(), bind::py(P).get(), col.get(), bind::py(rho).get(),
                    bind::py(mu).get(), bind::py(mean_MW).get());
}

}  // namespace pyrandel::flame
