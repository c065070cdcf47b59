#include "psrsoot.hpp"

#include "../gas/sootgas.hpp"
#include "../sootmodels/monodisperse.hpp"
#include "../sootwrapper/sootwrapper.hpp"

namespace pyrandel {

using bind::Ref;
using Mono = CMonodisperseSootModel;

BIND_TYPE_OBJECT(CPSRSoot)

void CPSRSoot::init_impl(PyObject* g) {
    ReactorBase::init_impl(g);
    rho_offset = bind::py(0);
    T_offset = 1;
    Y_offset = 2;
    soot_offset = rx::soot_start(soot_gas, Y_offset);
}

// The gas wrapper's current state and the particle model's floors become the inflow.
void CPSRSoot::set_star_impl() {
    rx::Gas w(soot_gas, "Y_array");
    Y_star = w.Y_array();
    h_star = bind::as_double(w.h_mass_total().get());
    rx::Model m(soot_wrapper);
    soot_star = Mono::held::min_array(m.get());
    // A wrapper whose own updates never ran (none overridden) never had a state.
    const CSootGas* g = w.g;
    if (g->_T == 0.0 && g->_P == 0.0 && g->_X.empty() &&
        bind::own_bodies<CSootGas>(g, CSootGas::MID_update_thermo_TPUY, CSootGas::MID_update_thermo_TDUY,
                                   CSootGas::MID_update_thermo_TPX, CSootGas::MID_update_thermo_TPXmw,
                                   CSootGas::MID_update_thermo, CSootGas::MID_update))
        bind::warn("set_star() took the inflow from a gas wrapper whose state was never set: Y_star and h_star are "
                   "whatever its gas object holds; set the wrapper to the inflow state, soot_gas.update_thermo_TPUY(T, "
                   "P, Y) (or soot_gas.update_thermo() from the gas object), then call set_star()");
}

namespace {

// Species and soot relax towards the inflow (Y*, S*) over the residence time τ:
//   dY_k/dt = (Y*_k − Y_k)/τ + (ω̇_k + ω̇_s,k)·W_k/ρ,   dS/dt = (S* − S)/τ + S_src
// with 1/τ and 1/ρ taken once.
constexpr auto stirred_species = [](auto Y_in, auto Y, auto wdot, auto wdot_s, auto W, double inv_tau,
                                    double inv_rho) {
    const auto inflow = inv_tau * (Y_in - Y);
    return inflow + inv_rho * (wdot + wdot_s) * W;
};
constexpr auto soot_balance = [](auto S_in, auto S, auto src, double inv_tau) { return inv_tau * (S_in - S) + src; };

}  // namespace

Ref CPSRSoot::derivatives_impl(double t, bind::NDArray yarg) {
    using namespace rx;
    Frame frame(this, yarg.o, {}, &rho_offset);
    Gas gas(soot_gas, "update_thermo_TPUY");
    Layout state(frame.y);

    restime = t;
    const int mode = temperature_solver;
    if (mode == ENERGY_EQUATION || mode == ISOTHERMAL) T = state.at(frame.T_offset);
    Ref Y = slice(frame.y, frame.Y_offset, frame.soot_offset);
    gas.update_thermo_TPUY(T, P, Y.get());
    gas.update_transport();
    rho = bind::as_double(gas.rho().get());
    set_vars_from(frame.m.get(), frame.y, frame.soot_offset);
    CSootModelBase::held::update(frame.m.get());
    Mono::held::update_w_scrub(frame.m.get());
    removed_gas_mass = frame.soot_mass_uptake(gas, np_dot);
    phi = CSootModelBase::held::volume_fraction(frame.m.get());
    set_entry(frame.R.get(), frame.rho_offset, 0.0);

    // A zero residence time fails at the division by it; a negative one is taken
    // and warned of once per value, after the writes.
    const double tau = phy_restime;
    const double inv_tau = bind::fdiv(1.0, tau);
    const double inv_rho = bind::fdiv(1.0, rho);
    Ref Y_in = Y_star.hold();
    {
        Rates wdot(gas, rates_);
        Ref wdot_s = frame.m.w_scrub(), W = gas.MW_array();
        fill(frame.R.get(), frame.Y_offset, frame.soot_offset, stirred_species, Vector(Y_in), Vector(Y), wdot,
             Vector(wdot_s), Vector(W), inv_tau, inv_rho);
    }
    if (mode == ENERGY_EQUATION) {
        // The energy balance per kg of gas (W/kg): inflow, production and heat input,
        //   c_p·dT/dt = (h* − h)/τ − Σ_k (Y*_k − Y_k)·h_k/W_k/τ − Σ_k h_k·(ω̇_k + ω̇_s,k)/ρ + Q̇/(Vρ)
        Ref hm = gas.h_mass_total();
        const double h = bind::as_double(hm.get());
        Ref hmol = gas.h_mol_array(), mw = gas.MW_array();
        Ref dYs = sub(Y_in.get(), Y.get());
        Ref hk = div(hmol.get(), mw.get());
        const double d1 = np_dot(dYs.get(), hk.get());
        Ref wa = gas.w_array(), ws = frame.m.w_scrub();
        Ref wsum = add(wa.get(), ws.get());
        const double d2 = np_dot(hmol.get(), wsum.get());
        const double q = inv_tau * (h_star - h) - inv_tau * d1 - inv_rho * d2 + bind::fdiv(Q_dot, reactor_volume * rho);
        const double cp = bind::as_double(gas.cp_mass().get());
        set_entry(frame.R.get(), frame.T_offset, bind::pydiv(1.0, cp) * q);
    } else if (mode == ISOTHERMAL) {
        set_entry(frame.R.get(), frame.T_offset, 0.0);
    }

    Ref S = soot_array.hold(), src = source_term_array.hold();
    Mono::held::fill_soot_array(frame.m.get(), S.get());
    Mono::held::fill_source_term_array(frame.m.get(), src.get());
    Ref S_in = soot_star.hold();
    fill(frame.R.get(), frame.soot_offset, bind::to_end, soot_balance, Vector(S_in), Vector(S), Vector(src), inv_tau);
    if (tau < 0.0 && tau != restime_warned) {
        restime_warned = tau;
        bind::warnf("phy_restime is %g s: the residence time must be positive; a negative one drives the state away "
                    "from the inflow state",
                    tau);
    }
    return frame.R;
}

namespace {

using Self = CPSRSoot;
const bind::Field fields[] = {CPSRS_FIELDS(BIND_ROW)};
BIND_DERIVED_METHOD_TABLES(CPSRS_METHODS, CPSRS_REDEFINES)

}  // namespace

bind::ClassSpec& CPSRSoot::spec() {
    static bind::ClassSpec s = bind::define<CPSRSoot>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .init = bind::Init<&CPSRSoot::init_impl, "soot_gas">::init,
        .checksums = {0x045fc4a, 0x4dcc993, 0xce0f1fb},
    });
    return s;
}

}  // namespace pyrandel
