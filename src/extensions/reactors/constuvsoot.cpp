/*
 * Evaluates the right-hand side of a closed constant-volume soot reactor for a time integrator.
 * init_impl fixes the state layout: mixture density at 0, temperature at 1, gas mass fractions
 * from 2, and soot variables from 2 plus the gas's species count. derivatives_impl reads the state
 * and resolves gas density and soot volume fraction together. It then updates the gas wrapper and
 * particle model and writes the density, species, temperature and soot rows of the result array.
 * spec registers the fields, the methods and an initializer taking soot_gas; it is built once, on
 * first use.
 */
#include "constuvsoot.hpp"

#include "../gas/sootgas.hpp"
#include "../sootmodels/monodisperse.hpp"
#include "../sootwrapper/sootwrapper.hpp"

namespace pyrandel {

using bind::Ref;
using Mono = CMonodisperseSootModel;

BIND_TYPE_OBJECT(CConstUVSoot)

void CConstUVSoot::init_impl(PyObject* g) {
    ReactorBase::init_impl(g);
    rho_offset = bind::py(0);
    T_offset = 1;
    Y_offset = 2;
    soot_offset = rx::soot_start(soot_gas, Y_offset);
    // Ten fixed-point passes by default; the field is writable, so callers can trade accuracy
    // against cost.
    rho_n_iter = 10;
}

namespace {

// The soot variables of the closed volume: dS/dt = S_src − S·ṁ_soot/ρ.
constexpr auto soot_balance = [](auto src, auto S, double mdot_soot, double rho) { return src - S * mdot_soot / rho; };

}  // namespace

Ref CConstUVSoot::derivatives_impl(double t, bind::NDArray yarg) {
    using namespace rx;
    Frame frame(this, yarg.o, {}, &rho_offset);
    Gas gas(soot_gas, "update_thermo_TDUY");
    Layout state(frame.y);

    restime = t;
    const int mode = temperature_solver;
    // In the profile modes T is not read from the state: the attribute's last value is used, and
    // the temperature row of the result is left as the frame gave it.
    if (mode == ENERGY_EQUATION || mode == ISOTHERMAL) T = state.at(frame.T_offset);
    const double rho_mix = state.at(frame.rho_offset);
    Ref Y = slice(frame.y, frame.Y_offset, frame.soot_offset);
    Ref tail = slice(frame.y, frame.soot_offset);
    // Gas density and soot volume fraction, each from the other: ρ = ρ_mix/(1 − φ).
    for (int k = 0, n = rho_n_iter; k < n; ++k) {
        // Starts from the phi of the previous evaluation; for example ρ_mix = 1.0 kg/m3 and φ =
        // 0.01 give ρ ≈ 1.0101 kg/m3.
        rho = bind::fdiv(rho_mix, 1.0 - phi);
        gas.update_thermo_TDUY(T, rho, Y.get());
        gas.update_transport();
        Mono::held::set_vars(frame.m.get(), tail.get());
        CSootModelBase::held::update(frame.m.get());
        phi = CSootModelBase::held::volume_fraction(frame.m.get());
    }
    // Runs after the loop, so the scrubbing rates come from the last density and soot state.
    Mono::held::update_w_scrub(frame.m.get());
    removed_gas_mass = frame.soot_mass_uptake(gas, sum_product);
    const double mdot_soot = removed_gas_mass, rho_gas = rho;
    // d(ρ_mix)/dt = (1 − φ)·ṁ_soot
    set_entry(frame.R.get(), frame.rho_offset, (1.0 - phi) * mdot_soot);
    {
        // wdot may point into the reactor's rates_ buffer, and the block ends that use before the
        // next fill.
        Rates wdot(gas, rates_);
        Ref wdot_s = frame.m.w_scrub(), W = gas.MW_array();
        fill(frame.R.get(), frame.Y_offset, frame.soot_offset, species_balance, wdot, Vector(wdot_s), Vector(W),
             Vector(Y), mdot_soot, rho_gas);
    }
    if (mode == ENERGY_EQUATION) {
        // The internal-energy balance of the closed volume (W/kg of gas),
        //   ρ·c_v·dT/dt = −Σ_k u_k·(ω̇_k + ω̇_s,k) + ṁ_soot·φ·u
        Ref umol = gas.u_mol_array(), wa = gas.w_array(), ws = frame.m.w_scrub();
        Ref wsum = add(wa.get(), ws.get());
        const double sum = sum_product(umol.get(), wsum.get());
        const double um = bind::as_double(gas.u_mass_total().get());
        // For example Σ = 500, ṁ_soot = 0.1, φ = 0.01 and u = 2000 give q = −500 + 2 = −498.
        const double q = -sum + mdot_soot * phi * um;
        const double cv = bind::as_double(gas.cv_mass().get());
        set_entry(frame.R.get(), frame.T_offset, bind::pydiv(1.0, rho_gas * cv) * q);
    } else if (mode == ISOTHERMAL) {
        set_entry(frame.R.get(), frame.T_offset, 0.0);
    }

    Ref S = soot_array.hold(), src = source_term_array.hold();
    Mono::held::fill_soot_array(frame.m.get(), S.get());
    Mono::held::fill_source_term_array(frame.m.get(), src.get());
    // Each soot row gets src − S·ṁ_soot/ρ: src = 2, S = 0.5, ṁ_soot = 0.1 and ρ = 1 give 1.95.
    fill(frame.R.get(), frame.soot_offset, bind::to_end, soot_balance, Vector(src), Vector(S), mdot_soot, rho_gas);
    return frame.R;
}

namespace {

using Self = CConstUVSoot;
const bind::Field fields[] = {CCUV_FIELDS(BIND_ROW)};
BIND_DERIVED_METHOD_TABLES(CCUV_METHODS, CCUV_REDEFINES)

}  // namespace

bind::ClassSpec& CConstUVSoot::spec() {
    static bind::ClassSpec s = bind::define<CConstUVSoot>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .init = bind::Init<&CConstUVSoot::init_impl, "soot_gas">::init,
        .checksums = {0x77cd24d, 0xcf89bb7, 0x3695963},
    });
    return s;
}

}  // namespace pyrandel
