/*
 * Evaluates the axial derivatives of a steady plug-flow soot reactor. init_impl lays out the state
 * as residence time, mass flux, temperature, gas mass fractions and soot variables.
 * derivatives_impl takes the integration variable as the position z and picks the temperature by
 * mode. It updates the gas and particle model at fixed P and fills every row of the result. In the
 * profile modes the temperature lookup goes through a vtable entry whose errors propagate, backed
 * by profile_temperature.
 */
#include "pfrsoot.hpp"

#include "../gas/sootgas.hpp"
#include "../sootmodels/monodisperse.hpp"
#include "../sootwrapper/sootwrapper.hpp"

namespace pyrandel {

using bind::Ref;
using Mono = CMonodisperseSootModel;

BIND_TYPE_OBJECT(CPFRSoot)

// A missing or unreadable profile is an error of the evaluation, not a 0 K gas.
const CPFRSootVTable CPFRSoot::vtable = {
    .get_temperature_from_profile = bind::entry<&CPFRSoot::get_temperature_from_profile_impl,
                                                "get_temperature_from_profile", bind::OnError::Propagate>(),
};

// Raises TypeError while no profile is set (None); otherwise interpolates the profile at x.
double profile_temperature(PyObject* profile, double x) {
    if (profile == Py_None)
        bind::raise(PyExc_TypeError, "no temperature profile: call set_fix_temperature_profile first");
    Ref p = Ref::borrow(profile);
    return bind::interp(bind::py(x).get(), x, p.get(), "temperature_profile");
}

double CPFRSoot::get_temperature_from_profile_impl(double x) {
    // Holding a reference keeps the profile alive if it is reassigned during the interpolation.
    Ref p = temperature_profile.hold();
    return profile_temperature(p.get(), x);
}

void CPFRSoot::init_impl(PyObject* g) {
    ReactorBase::init_impl(g);
    restime_offset = 0;
    rhou_offset = 1;
    T_offset = 2;
    Y_offset = 3;
    soot_offset = rx::soot_start(soot_gas, Y_offset);
}

// Only stores the value: derivatives overwrites mdot from the state's mass-flux entry on each
// call.
void CPFRSoot::set_mdot_impl(double v) { mdot = v; }

namespace {

// The soot variables along the plug flow: dS/dz = S_src/u − S·ṁ_soot/(ρu).
constexpr auto soot_balance = [](auto src, auto S, double u, double mdot_soot, double rho_u) {
    const auto formed = src / u;
    return formed - S * mdot_soot / rho_u;
};

}  // namespace

Ref CPFRSoot::derivatives_impl(double t, bind::NDArray yarg) {
    using namespace rx;
    const int64_t restime_at = restime_offset, rhou_at = rhou_offset;
    Frame frame(this, yarg.o, {{"restime_offset", restime_at}, {"rhou_offset", rhou_at}});
    Gas gas(soot_gas, "update_thermo_TPUY");
    Layout state(frame.y);

    z = t;
    restime = state.at(restime_at);
    mdot = state.at(rhou_at);
    // Profile by position z in profile_length mode and by residence time in profile_time mode;
    // isothermal falls to the default and keeps the T attribute.
    switch (temperature_solver) {
        case PROFILE_LENGTH: T = vtab->get_temperature_from_profile(this, z); break;
        case PROFILE_TIME: T = vtab->get_temperature_from_profile(this, restime); break;
        case ENERGY_EQUATION: T = state.at(frame.T_offset); break;
        default: break;
    }
    Ref Y = slice(frame.y, frame.Y_offset, frame.soot_offset);
    gas.update_thermo_TPUY(T, P, Y.get());
    gas.update_transport();
    set_vars_from(frame.m.get(), frame.y, frame.soot_offset);
    CSootModelBase::held::update(frame.m.get());
    Mono::held::update_w_scrub(frame.m.get());
    rho = bind::as_double(gas.rho().get());
    removed_gas_mass = frame.soot_mass_uptake(gas, sum_product);
    phi = CSootModelBase::held::volume_fraction(frame.m.get());
    // u = ρu/((1 − φ)ρ): the gas velocity, the soot taking its volume share.
    u = state.div(rhou_at, (1.0 - phi) * rho);
    // d(restime)/dz = 1/u, so 0.5 s/m at u = 2 m/s.
    set_entry(frame.R.get(), restime_at, bind::fdiv(1.0, u));
    // d(ρu)/dz is the gas mass that the soot takes up.
    set_entry(frame.R.get(), rhou_at, removed_gas_mass);

    const double mdot_soot = removed_gas_mass, rho_u = rho * u;
    {
        Rates wdot(gas, rates_);
        Ref wdot_s = frame.m.w_scrub(), W = gas.MW_array();
        fill(frame.R.get(), frame.Y_offset, frame.soot_offset, species_balance, wdot, Vector(wdot_s), Vector(W),
             Vector(Y), mdot_soot, rho_u);
    }
    // The temperature row is zero in every mode, energy_equation included.
    set_entry(frame.R.get(), frame.T_offset, 0.0);

    Ref S = soot_array.hold(), src = source_term_array.hold();
    Mono::held::fill_soot_array(frame.m.get(), S.get());
    Mono::held::fill_source_term_array(frame.m.get(), src.get());
    // src = 4, u = 2, S = 1, ṁ_soot = 0.1 and ρu = 2 give 2 − 0.05 = 1.95.
    fill(frame.R.get(), frame.soot_offset, bind::to_end, soot_balance, Vector(src), Vector(S), u, mdot_soot, rho_u);
    return frame.R;
}

namespace {

using Self = CPFRSoot;
const bind::Field fields[] = {CPFRS_FIELDS(BIND_ROW)};
BIND_DERIVED_METHOD_TABLES(CPFRS_METHODS, CPFRS_REDEFINES)

}  // namespace

bind::ClassSpec& CPFRSoot::spec() {
    static bind::ClassSpec s = bind::define<CPFRSoot>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .init = bind::Init<&CPFRSoot::init_impl, "soot_gas">::init,
        .vtable = &vtable,
        .vtable_size = sizeof vtable,
        .checksums = {0x41f59af, 0x7a2abb1, 0x2835400},
    });
    return s;
}

}  // namespace pyrandel
