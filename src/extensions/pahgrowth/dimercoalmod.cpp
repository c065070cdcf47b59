/*
 * CDimerCoalMod builds the dimer rate and both loss coefficients from collision kernels. Each
 * kernel is its own table entry, so update_w_dimer and update_ab use any override of one. The
 * soot-dimer kernel blends a free-molecular and a continuum kernel, and the latter uses the
 * C_S_soot slip correction. The remaining steps come from DimerCoalCommon, with the inception atom
 * counts read by name. On the plain route, fused_update repeats the same kernels inline, with the
 * continuum diffusion term and the aggregate's slip term computed once in plain_route.
 */
#include "dimercoalmod.hpp"

namespace pyrandel {

using bind::at;

BIND_TYPE_OBJECT(CDimerCoalMod)

const CDimerCoalModVTable CDimerCoalMod::vtable = [] {
    using bind::entry;
    using M = CDimerCoalMod;
    // Adds this class's kernel entries to the shared scrub and step entries.
    auto t = bind::extend<CDimerCoalModVTable>(CPAHGrowthBase::vtable);
    t._update_w_scrub_inception = bind::entry_as<M, &DimerCoalCommon::scrub_inception, "_update_w_scrub_inception">();
    t._update_w_scrub_PAH = bind::entry_as<M, &DimerCoalCommon::scrub_PAH, "_update_w_scrub_PAH">();
    t.update_w_scrub = pah_growth_update_w_scrub;
    t.update_w_dimer = entry<&M::update_w_dimer_impl, "update_w_dimer">();
    t.beta_fm_PAH_PAH = entry<&M::beta_fm_PAH_PAH_impl, "beta_fm_PAH_PAH">();
    t.beta_fm_dimer_dimer = entry<&M::beta_fm_dimer_dimer_impl, "beta_fm_dimer_dimer">();
    t.beta_fm_soot_dimer = entry<&M::beta_fm_soot_dimer_impl, "beta_fm_soot_dimer">();
    t.beta_cont_soot_dimer = entry<&M::beta_cont_soot_dimer_impl, "beta_cont_soot_dimer">();
    t.beta_soot_dimer = entry<&M::beta_soot_dimer_impl, "beta_soot_dimer">();
    t.C_S_soot = entry<&M::C_S_soot_impl, "C_S_soot">();
    t.update_ab = entry<&M::update_ab_impl, "update_ab">();
    return t;
}();
// Registers the plain scrub for this class during static initialisation.
[[maybe_unused]] const bool plain_scrub_added = add_plain_scrub<CDimerCoalMod>();

void CDimerCoalMod::init_impl(PyObject* w) {
    construct(w);
    _reset();
}

void CDimerCoalMod::_reset_impl() { reset_prefactors(); }
void CDimerCoalMod::create_PAH_dimer_impl() { create_dimers(); }
void CDimerCoalMod::update_c_dimer_impl() { c_dimer_step(); }
void CDimerCoalMod::update_w_inception_impl() { w_inception_step(); }
// true: the atom counts are read by name and divided with pydiv.
void CDimerCoalMod::_update_NCH_inception_impl() { NCH_inception_step(true); }
void CDimerCoalMod::update_PAH_adsorption_rate_impl() { adsorption_rate_step(); }
void CDimerCoalMod::_update_CH_tot_PAH_impl() { CH_tot_PAH_step(); }

void CDimerCoalMod::update_impl() { dimercoal_update(*this); }

void CDimerCoalMod::update_w_dimer_impl() {
    // With no precursors the gas wrapper is not touched.
    if (n_PAHs <= 0) return;
    GasView gas(this);
    for (int i = 0; i < n_PAHs; ++i) {
        // Called through the table so that a Python override of the kernel is used.
        const double beta = vt()->beta_fm_PAH_PAH(this, i);
        // A negative concentration counts as zero.
        const double C_i = bind::pymax(gas.C(PAH_index_at(i)), 0.0);
        const double w = dimer::mod_w_dimer_of(beta, at(stick_eff, i), C_i);
        at(w_dimer, i) = w;
    }
}

double CDimerCoalMod::beta_fm_PAH_PAH_impl(int i) {
    const double T = GasView(this).T();
    // The reduced diameter and mass of a precursor colliding with itself.
    const double d_red = vtab->reduced_d(this, i, i);
    const double m_red = vtab->reduced_m(this, i, i);
    return phys::beta_equal_spheres(T, d_red, m_red);
}

double CDimerCoalMod::beta_fm_dimer_dimer_impl(int i) {
    const double T = GasView(this).T();
    const double d_d = dimer::dimer_diameter(vtab->PAH_diameter(this, i));
    return phys::beta_equal_spheres(T, d_d, vtab->PAH_mass(this, i));
}

double CDimerCoalMod::beta_fm_soot_dimer_impl(int i) {
    const double T = GasView(this).T();
    const double d_d = dimer::dimer_diameter(vtab->PAH_diameter(this, i));
    // A dimer has twice the precursor mass. The kernel takes the inverse reduced mass 1/m_agg +
    // 1/m_d.
    const double m_d = 2.0 * vtab->PAH_mass(this, i);
    return phys::beta_fm(phys::sqrt_of, T, d_d, d_g, 1.0 / m_agg + 1.0 / m_d);
}

double CDimerCoalMod::beta_cont_soot_dimer_impl(int i) {
    GasView gas(this);
    const double T = gas.T(), mu = gas.mu();
    const double d_d = dimer::dimer_diameter(vtab->PAH_diameter(this, i));
    // fdiv reports a zero viscosity here.
    const double a = phys::cont_diffusion(bind::fdiv, T, mu);
    const double C_S_d = vt()->C_S_soot(this, d_d);
    // The aggregate's slip term, taken at d_m and divided by d_g.
    const double agg = vt()->C_S_soot(this, d_m) / d_g;
    return phys::beta_cont(dimer::plain_div, a, C_S_d, d_d, agg, d_g);
}

double CDimerCoalMod::beta_soot_dimer_impl(int i) {
    const double fm = vt()->beta_fm_soot_dimer(this, i);
    const double cont = vt()->beta_cont_soot_dimer(this, i);
    // Blends the free-molecular and continuum kernels into one soot-dimer kernel.
    return phys::harmonic_blend(dimer::plain_div, 1.0, fm, cont);
}

double CDimerCoalMod::C_S_soot_impl(double d) {
    return phys::slip_correction(dimer::plain_div, phys::exp_of, GasView(this).lambda(), d);
}

void CDimerCoalMod::update_ab_impl() {
    // The loop bound alone covers the empty list.
    for (int i = 0; i < n_PAHs; ++i) {
        const double beta_dd = vt()->beta_fm_dimer_dimer(this, i);
        const double a = dimer::mod_a_of(beta_dd, inception_prefactor);
        at(a_inception, i) = a;
        const double beta_sd = vt()->beta_soot_dimer(this, i);
        const double b = dimer::mod_b_of(beta_sd, adsorption_prefactor, c_soot_agg);
        at(b_adsorption, i) = b;
    }
}

bool CDimerCoalMod::plain_route() {
    if (!plain_common(bind::own_bodies<CDimerCoalMod, bind::Kin::exact>(this), &vtable)) return false;
    if (!fused.inception && !fused.adsorption) return true;
    // Only a zero viscosity would raise (in beta_cont_soot_dimer).
    if (3.0 * fused.mu == 0.0) return false;
    // Computed once per update, since it depends only on temperature and viscosity.
    cont_a = phys::cont_diffusion(dimer::plain_div, fused.T, fused.mu);
    // slip_exp replaces the exponential of the checked C_S_soot for the aggregate term.
    cont_agg =
        phys::slip_correction(dimer::plain_div, [this](double y) { return slip_exp(fused.sw, y); }, fused.lam, d_m) / d_g;
    return true;
}

bool CDimerCoalMod::fused_update() {
    const size_t n = fused.mass.size();
    const double T = fused.T, lam = fused.lam;
    const int* idx = fused.sw->PAH_indices.data();
    const double* stick = stick_eff.data();
    double *w_out = w_dimer.data(), *a_out = a_inception.data(), *b_out = b_adsorption.data();
    for (size_t i = 0; i < n; ++i) {
        const double d_i = fused.diam[i], m_i = fused.mass[i];
        // The same reduced diameter and mass as the table's reduced_d(i, i) and reduced_m(i, i),
        // in place.
        const double d_red = reduced_d_of(dimer::plain_div, d_i, d_i), m_red = phys::reduced(m_i, m_i);
        const double beta = phys::beta_equal_spheres(T, d_red, m_red);
        w_out[i] = dimer::mod_w_dimer_of(beta, stick[i], bind::pymax(fused.C_of(idx[i]), 0.0));
    }
    for (size_t i = 0; i < n; ++i) {
        const double d_d = dimer::dimer_diameter(fused.diam[i]), m_i = fused.mass[i];
        a_out[i] = dimer::mod_a_of(phys::beta_equal_spheres(T, d_d, m_i), inception_prefactor);
        // Kernels matching beta_fm_soot_dimer, C_S_soot and beta_cont_soot_dimer inline, with the
        // terms precomputed in plain_route.
        const double fm = phys::beta_fm(phys::sqrt_of, T, d_d, d_g, 1.0 / m_agg + 1.0 / (2.0 * m_i));
        const double C_S = phys::slip_correction(dimer::plain_div, phys::exp_of, lam, d_d);
        const double cont = phys::beta_cont(dimer::plain_div, cont_a, C_S, d_d, cont_agg, d_g);
        b_out[i] = dimer::mod_b_of(phys::harmonic_blend(dimer::plain_div, 1.0, fm, cont), adsorption_prefactor, c_soot_agg);
    }
    // Dimers, inception and adsorption follow in the shared pass.
    return fused_tail();
}

// ------------------------------------------------------------------ tables

namespace {

using Self = CDimerCoalMod;
const bind::Field fields[] = {DIMERCOAL_ROWS};
BIND_DERIVED_METHOD_TABLES(DIMERCOAL_METHODS, DIMERCOAL_REDEFINES)

}  // namespace

bind::ClassSpec& CDimerCoalMod::spec() {
    static bind::ClassSpec s = bind::define<CDimerCoalMod>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .init = bind::Init<&CDimerCoalMod::init_impl, "soot_wrapper">::init,
        .vtable = &vtable,
        .vtable_size = sizeof vtable,
        .checksums = {0x7e0b5cb, 0x3908ad0, 0x2b26cb4},
    });
    return s;
}

}  // namespace pyrandel
