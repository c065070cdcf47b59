/*
 * Binds CPFRSootOde, a plug-flow right-hand side that always carries soot. Unlike CPFROde, it
 * places soot_offset at init, starts with the temperature taken from the temp_value profile, and
 * never integrates temperature. Each call picks the temperature from the profile at y's Rt entry,
 * from the profile at t, or from y, and stores it in T. It then sets the gas to that state and
 * hands soot_evaluation a zero dT and a callback that replaces nothing.
 */
#include "cpfrsoot.hpp"

namespace pyrandel {

using bind::Name;
using bind::Ref;

BIND_TYPE_OBJECT(CPFRSootOde)

namespace {

Name n__enable_soot("_enable_soot");
Name n_Nu_const_temp("Nu_const_temp");

}  // namespace

void CPFRSootOde::init_impl(PyObject* phase) {
    gas = Ref::borrow(phase);
    Ref g = gas.hold();
    P = bind::as_double(pfr::gas_attr(g.get(), pfr::g_P).get());
    wdot = pfr::gas_attr(g.get(), pfr::g_net_production_rates);
    Rt_offset = 0;
    rho_u_vfv_offset = 1;
    T_offset = 2;
    Y_offset = 3;
    soot_offset = pfr::soot_start(g.get(), Y_offset);
    u = 0.0;
    _enable_fixed_density = false;
    _use_fixed_density = false;
    // _enable_soot is stored as Python False, through the slot for a type with this class's own
    // bodies and through setattr otherwise.
    if (bind::own_bodies<CPFRSootOde, bind::Kin::exact>(this)) _enable_soot = bind::py(false);
    else bind::setattr((PyObject*)this, n__enable_soot, Py_False);
    _use_temp_time_history = false;
    // By default the temperature follows temp_value over t rather than y.
    _use_temp_value = true;
    _enable_wall_deposition = false;
    soot_model = bind::none();
    fixed_density = 0.0;
    k_dep = 0.0;
    perimeter = 0.0;
    area = 0.0;
}

// -------------------------------------------------------------- methods

double CPFRSootOde::external_heat_impl(double z, double T_) {
    const double Dh = pfr::D_h(this);
    Ref Nu;
    if (bind::own_bodies<CPFRSootOde, bind::Kin::exact>(this)) {
        Nu = Nu_const_temp.value((PyObject*)this, "Nu_const_temp");
    } else {
        Nu = bind::getattr((PyObject*)this, n_Nu_const_temp);
    }
    // Nu stays a Python object, read from the slot or by getattr, and it is scaled and divided by
    // D_h with Python arithmetic before it becomes a double.
    Ref hn = Ref::steal(PyNumber_Multiply(bind::py(1e10).get(), Nu.get()));
    const double h = bind::as_double(Ref::steal(PyNumber_TrueDivide(hn.get(), bind::py(Dh).get())).get());
    const double a = bind::fdiv(h * perimeter, area);
    Ref profile = temp_value.hold();
    return a * (pfr::interp(bind::py(z).get(), z, profile.get(), "temp_value") - T_);
}

double CPFRSootOde::reynolds_impl() { return pfr::reynolds_of(gas, u, area, perimeter); }

double CPFRSootOde::fanning_friction_impl() { return pfr::fanning_of(reynolds()); }

void CPFRSootOde::initialize_impl() { pfr::check_setup(this, true); }

std::string CPFRSootOde::error_hint(const CPFRSootOde& r, PyObject* type, std::string_view method) {
    // An AttributeError with a soot model from the modular family gets a hint toward CPFRSoot;
    // other errors get the geometry hint.
    if (type == PyExc_AttributeError && bind::in_family(r.soot_model.get(), "modular"))
        return "soot_model must be a classic CSootModel; the modular framework's plug-flow reactor is CPFRSoot, "
               "given the soot wrapper by set_soot_wrapper(soot_wrapper)";
    return pfr::geometry_hint(r, type, method);
}

// ------------------------------------------------------------ evaluation

Ref CPFRSootOde::evaluate(PyObject* t, PyObject* y) {
    // The layout is checked before anything is touched.
    pfr::Layout L = bind::converting(this, "__call__", "y", y, [&] { return pfr::Layout(y); });
    L.offset("Rt_offset", Rt_offset);
    L.offset("rho_u_vfv_offset", rho_u_vfv_offset);
    // T_offset is checked only when the temperature is taken from y.
    if (!_use_temp_time_history && !_use_temp_value) L.offset("T_offset", T_offset);
    L.needs("soot_offset", soot_offset, "4", 4);

    const double tau = L.at(Rt_offset);
    double T_;
    if (_use_temp_time_history) {
        Ref profile = temp_value.hold();
        // With the time-history flag, temp_value is read at y's Rt entry, not at t.
        T_ = pfr::interp(bind::py(tau).get(), tau, profile.get(), "temp_value");
    } else if (_use_temp_value) {
        Ref profile = temp_value.hold();
        T_ = pfr::interp(t, bind::as_double(t), profile.get(), "temp_value");
    } else {
        T_ = L.at(T_offset);
    }
    // The chosen temperature is kept in T, which the gas-state call below reads.
    T = T_;

    Ref g = gas.hold();
    Ref Ys = bind::slice(y, Y_offset, soot_offset);
    pfr::set_gas_state(g.get(), Ys.get(), [&] { return T; }, P);
    wdot = pfr::gas_attr(g.get(), pfr::g_net_production_rates);
    const double rho = _enable_fixed_density ? fixed_density : pfr::gas_density(g.get());

    pfr::Soot sm(soot_model);
    const double vf = pfr::vf_of(sm);
    // The model is rebuilt on every call, and its vf scales the density before the velocity is
    // derived.
    const double u_ = pfr::velocity(this, L, (1 - vf) * rho);
    // dT is 0.0 because the temperature is prescribed, and the empty callback leaves the gas's own
    // dimer and PAH rates in wdot.
    return pfr::soot_evaluation(this, L, sm, rho, u_, vf, 0.0, Ys, [] {});
}

// ------------------------------------------------------------------ tables

namespace {

using Self = CPFRSootOde;
const bind::Field fields[] = {CPFRSOOTODE_FIELDS(BIND_ROW)};
BIND_METHOD_TABLES(CPFRSOOTODE_METHODS)

}  // namespace

bind::ClassSpec& CPFRSootOde::spec() {
    static bind::ClassSpec s = bind::define<CPFRSootOde>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .init = bind::Init<&CPFRSootOde::init_impl, "phase">::init,
        .call = bind::Call<&CPFRSootOde::evaluate, "t, y">::call,
        .checksums = {0x90b730b, 0x1aeee8c, 0x5c909a0},
    });
    return s;
}

}  // namespace pyrandel
