/*
 * Gives Python a callable right-hand side for a plug-flow reactor. init_impl fixes y's layout and
 * reads pressure and production rates from the gas, and a true soot_enabled places soot_offset
 * after the species. Each call checks y against the offsets, sets the gas to y's state, derives
 * density and velocity, and takes dT from a dT/dt profile or from an energy balance. It then
 * returns either the soot model's result or the plain species result.
 */
#include "cpfr.hpp"

namespace pyrandel {

using bind::Name;
using bind::Ref;

BIND_TYPE_OBJECT(CPFROde)

namespace {

Name n_soot_enabled("soot_enabled");
Name n__soot_enabled("_soot_enabled");

}  // namespace

void CPFROde::init_impl(PyObject* phase) {
    gas = Ref::borrow(phase);
    Ref g = gas.hold();
    P = bind::as_double(pfr::gas_attr(g.get(), pfr::g_P).get());
    Nu_const_temp = 3.66;
    Nu_const_heat = 4.63;
    wdot = pfr::gas_attr(g.get(), pfr::g_net_production_rates);
    // y's layout is Rt at 0, rho_u_vfv at 1, T at 2 and mass fractions from 3; soot_offset stays
    // unset until soot is switched on.
    Rt_offset = 0;
    rho_u_vfv_offset = 1;
    T_offset = 2;
    Y_offset = 3;
    u = 0.0;
    fixed_density = 0.0;
    k_dep = 0.0;
    perimeter = 0.0;
    area = 0.0;
    _enable_fixed_density = _use_fixed_density = _enable_soot = false;
    _use_temp_time_history = _use_temp_value = _enable_wall_deposition = false;
    soot_model = bind::none();
}

// ------------------------------------------------------------ soot switch

Ref CPFROde::get_soot_enabled() {
    // A type with this class's own bodies reads the slot directly; other types go through getattr,
    // so their attribute handling decides.
    if (!bind::own_bodies<CPFROde, bind::Kin::exact>(this)) return bind::getattr((PyObject*)this, n__soot_enabled);
    return _soot_enabled.value((PyObject*)this, "_soot_enabled");
}

void CPFROde::set_soot_enabled(PyObject* v) {
    Ref hold = Ref::borrow(v);
    // soot_offset is placed from the gas before the flag is stored, and switching soot off leaves
    // soot_offset as it was.
    if (bind::as_bool(v)) {
        Ref g = gas.hold();
        soot_offset = pfr::soot_start(g.get(), Y_offset);
    }
    if (bind::own_bodies<CPFROde, bind::Kin::exact>(this)) _soot_enabled = hold;
    else bind::setattr((PyObject*)this, n__soot_enabled, v);
}

bool CPFROde::soot_on() {
    if (bind::own_bodies<CPFROde, bind::Kin::exact>(this)) {
        Ref v = _soot_enabled.value((PyObject*)this, "_soot_enabled");
        return bind::as_bool(v.get());
    }
    return bind::as_bool(bind::getattr((PyObject*)this, n_soot_enabled).get());
}

// -------------------------------------------------------------- methods

double CPFROde::external_heat_impl(double z, double T) {
    const double Dh = pfr::D_h(this);
    // h is the Nusselt number times 1e10 over D_h, so Nu 3.66 and D_h 0.01 give 3.66e12.
    const double h = bind::fdiv(Nu_const_temp * 1e10, Dh);
    const double a = bind::fdiv(perimeter * h, area);
    Ref profile = temp_value.hold();
    return a * (pfr::interp(bind::py(z).get(), z, profile.get(), "temp_value") - T);
}

double CPFROde::reynolds_impl() { return pfr::reynolds_of(gas, u, area, perimeter); }

double CPFROde::fanning_friction_impl() { return pfr::fanning_of(reynolds()); }

void CPFROde::initialize_impl() { pfr::check_setup(this, soot_on()); }

// ------------------------------------------------------------ evaluation

Ref CPFROde::evaluate(PyObject* t, PyObject* y) {
    // The layout is checked before anything is touched.
    pfr::Layout L = bind::converting(this, "__call__", "y", y, [&] { return pfr::Layout(y); });
    // soot_first decides only the layout check; the switch is read again below each time it is
    // used.
    const bool soot_first = soot_on();
    L.offset("rho_u_vfv_offset", rho_u_vfv_offset);
    L.offset("T_offset", T_offset);
    L.needs("soot_offset", soot_offset);
    if (soot_first) L.needs("soot_offset", soot_offset, "4", 4);

    Ref g = gas.hold();
    Ref Ys = bind::slice(y, Y_offset, soot_offset);
    // The mass fractions are the slice from Y_offset up to soot_offset, and the temperature is
    // read from y only when set_gas_state asks for it.
    pfr::set_gas_state(g.get(), Ys.get(), [&] { return L.at(T_offset); }, P);
    wdot = pfr::gas_attr(g.get(), pfr::g_net_production_rates);
    const double rho = _enable_fixed_density ? fixed_density : pfr::gas_density(g.get());

    std::optional<pfr::Soot> sm;
    double vf = 0.0, u_;
    if (soot_on()) {
        sm.emplace(soot_model);
        vf = pfr::vf_of(*sm);
        // With soot, the velocity comes from the density scaled by 1 - vf, so vf 1e-6 leaves
        // 0.999999·rho.
        u_ = pfr::velocity(this, L, (1 - vf) * rho);
    } else {
        u_ = pfr::velocity(this, L, rho);
    }

    double dT;
    if (_use_temp_time_history) {
        Ref profile = time_derivative_temp_history.hold();
        // Dividing the profile's dT/dt at t by u_ turns the time derivative into one along z.
        dT = pfr::interp(t, bind::as_double(t), profile.get(), "time_derivative_temp_history") / u_;
    } else {
        const double q = external_heat(bind::as_double(t), L.at(T_offset));
        Ref h = pfr::gas_attr(g.get(), pfr::g_partial_molar_enthalpies);
        Ref w = wdot.hold();
        const double d = bind::np_dot(h.get(), w.get());
        const double cp = bind::as_double(pfr::gas_attr(g.get(), pfr::g_cp).get());
        const double den = rho * u_ * cp;
        // The energy balance is external heat minus the dot product of partial molar enthalpies
        // and rates, over rho·u·cp. A zero denominator goes to Python's true division with a
        // bind::f64 numerator, so that type's division rule decides the result.
        dT = den != 0.0 ? (q - d) / den
                        : bind::as_double(
                              Ref::steal(PyNumber_TrueDivide(bind::f64(q - d).get(), bind::py(den).get())).get());
    }

    if (soot_on()) {
        // sm is built here if the first read found soot off and this one finds it on.
        if (!sm) sm.emplace(soot_model);
        return pfr::soot_evaluation(this, L, *sm, rho, u_, vf, dT, Ys, [&] {
            // The model's own rates of the dimer and adsorbed-PAH species replace the gas's.
            auto replace_run = [&](Ref (pfr::Soot::*indices)(), Ref (pfr::Soot::*rates)()) {
                Ref L1 = ((*sm).*indices)();
                Ref first = Ref::steal(PyObject_GetItem(L1.get(), bind::py(0).get()));
                Ref L2 = ((*sm).*indices)();
                Ref last = Ref::steal(PyObject_GetItem(L2.get(), bind::py(-1).get()));
                // The indices are taken as one contiguous run: [40, 41, 42] gives the slice 40:43,
                // and the model's rates fill wdot there.
                Ref end = Ref::steal(PyNumber_Add(last.get(), bind::py(1).get()));
                Ref s = Ref::steal(PySlice_New(first.get(), end.get(), nullptr));
                Ref r = ((*sm).*rates)();
                Ref w = wdot.hold();
                if (PyObject_SetItem(w.get(), s.get(), r.get()) < 0) bind::fail();
            };
            if (!sm->steady_dimer()) replace_run(&pfr::Soot::dimer_indices, &pfr::Soot::dimer_wdot);
            if (!sm->steady_PAH()) replace_run(&pfr::Soot::PAH_indices, &pfr::Soot::PAH_wdot);
        });
    }
    Ref w = wdot.hold();
    const double inv_u = bind::fdiv(1.0, u_);
    Ref mw = pfr::gas_attr(g.get(), pfr::g_molecular_weights);
    // Without soot, the result takes 1/u_, a zero, dT, the rates with the molar masses, and the
    // mass flux rho·u_.
    return pfr::result_plain(inv_u, 0.0, dT, w.get(), mw.get(), rho * u_);
}

// ------------------------------------------------------------------ tables

namespace {

using Self = CPFROde;
const bind::Field fields[] = {CPFRODE_FIELDS(BIND_ROW)};
BIND_METHOD_TABLES(CPFRODE_METHODS)

PyGetSetDef props[] = {
    bind::prop<&CPFROde::get_soot_enabled, &CPFROde::set_soot_enabled, "soot_enabled">(),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

bind::ClassSpec& CPFROde::spec() {
    static bind::ClassSpec s = bind::define<CPFROde>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .props = props,
        .init = bind::Init<&CPFROde::init_impl, "phase">::init,
        .call = bind::Call<&CPFROde::evaluate, "t, y">::call,
        .checksums = {0xa50cd52, 0x9951450, 0xa04a8eb},
    });
    return s;
}

}  // namespace pyrandel
