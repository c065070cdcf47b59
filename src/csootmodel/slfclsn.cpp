// PAH-growth variants 2 and 3: self-collision dimerisation. Each precursor
// dimerises with its own kind; a dimer either meets another dimer (a new
// particle) or condenses on a soot aggregate. The dimer concentration follows
// from the steady balance of the three rates, per precursor (variant 2) or for
// one lumped dimer population weighted by the dimerisation rates (variant 3).
#include "../binding/arrays.hpp"  // Python.h first

#include <cmath>

#include "formulas.hpp"
#include "precursorloops.hpp"
#include "sootmodel.hpp"

namespace pyrandel {

using bind::Ref;
using csm::collision_prefactors;
using csm::Prefactors;
using csm::steady_dimer;

namespace {

// Molar mass in kg/mol of gas species j, as MWs[j].
inline double mw(const CSootModel& m, int j) { return bind::Items(m.MWs).get(j); }

}  // namespace

// ------------------------------------------------------------------ sizing

void CSootModel::create_PAH_dimer_slfclsn_impl() {
    // Sizes each per-precursor array of variant 2 to the precursor count, so entry i of every
    // array belongs to PAH_indices[i]. The one-pass step checks most of these sizes and takes the
    // method-by-method route when any is shorter than the precursor count.
    size_t n = PAH_indices.size();
    omega_PAH.resize(n);
    _dimer_.resize(n);
    a_inc.resize(n);
    w_inc.resize(n);
    b_cond.resize(n);
    w_cond.resize(n);
    p_dC_tot_dt_PAH_each.resize(n);
    p_dH_tot_dt_PAH_each.resize(n);
    stick_eff.resize(n);
}

// Variant 3 keeps only per-precursor weights, rates and growth. The lumped dimer's counts,
// coefficients, concentration and rates are scalars, so they need no sizing here.
void CSootModel::create_PAH_dimer_slfclsn_lump_impl() {
    size_t n = PAH_indices.size();
    dimer_weight.resize(n);
    omega_PAH.resize(n);
    _dimer_.resize(n);
    p_dC_tot_dt_PAH_each.resize(n);
    p_dH_tot_dt_PAH_each.resize(n);
    stick_eff.resize(n);
}

// ---------------------------------------------------------- dimerisation

void CSootModel::update_omega_PAH_impl() {
    // Reset first so the total holds only this call's sum. Variant 3 feeds its single dimer
    // population from omega_PAH_tot, and dimer_weight_of divides this total among the precursors.
    omega_PAH_tot = 0.0;
    Py_ssize_t n = (Py_ssize_t)PAH_indices.size();
    for (Py_ssize_t i = 0; i < n; ++i) {
        int j = bind::at(PAH_indices, i);
        // i is the precursor's position in the lists; j is its gas species index, which the rate
        // formula also needs.
        double w = csm::omega_of(csm::Checked{*this}, i, j);
        bind::at(omega_PAH, i) = w;
        omega_PAH_tot += w;
    }
}

// ------------------------------------------------- per-precursor balance

void CSootModel::update_ab_impl() {
    // The prefactors are computed once per call and shared by every precursor's two coefficients.
    Prefactors p = collision_prefactors(*this);
    Py_ssize_t n = (Py_ssize_t)PAH_indices.size();
    for (Py_ssize_t i = 0; i < n; ++i) {
        int j = bind::at(PAH_indices, i);
        // The dimer's size comes from the precursor's molar mass. Its volume alone sets the
        // inception coefficient; its volume and diameter together set the condensation
        // coefficient.
        csm::DimerSize D = csm::dimer_size(*this, mw(*this, j));
        bind::at(a_inc, i) = csm::inc_coefficient(*this, p, D.V);
        bind::at(b_cond, i) = csm::cond_coefficient_of(csm::Checked{*this}, p, D.V, D.d);
    }
}

// Reads a_inc, b_cond and omega_PAH, so it must run after update_omega_PAH and update_ab. Called
// earlier, it would balance this step's formation against the previous step's coefficients.
void CSootModel::update_dimer__impl() {
    Py_ssize_t n = (Py_ssize_t)PAH_indices.size();
    for (Py_ssize_t i = 0; i < n; ++i)
        bind::at(_dimer_, i) = steady_dimer(bind::at(a_inc, i), bind::at(b_cond, i), bind::at(omega_PAH, i));
}

// Reads _dimer_, so it must follow update_dimer_. Otherwise the rate uses the previous step's
// concentration.
void CSootModel::update_w_inc_impl() {
    Py_ssize_t n = (Py_ssize_t)PAH_indices.size();
    for (Py_ssize_t i = 0; i < n; ++i)
        bind::at(w_inc, i) = phys::dimer_inception(bind::at(a_inc, i), bind::at(_dimer_, i));
}

// Reads _dimer_ like update_w_inc. The growth and scrubbing methods then read w_cond.
void CSootModel::update_w_cond_impl() {
    Py_ssize_t n = (Py_ssize_t)PAH_indices.size();
    for (Py_ssize_t i = 0; i < n; ++i)
        bind::at(w_cond, i) = phys::dimer_condensation(bind::at(b_cond, i), bind::at(_dimer_, i));
}

// Carbon that condensing dimers of precursor PAH_id add to soot: its carbon count with its w_cond,
// over density.
double CSootModel::dC_tot_dt_PAH_each_slfclsn_impl(bind::SizeT PAH_id) {
    double n_C = bind::at(PAH_n_C, PAH_id);
    return phys::dimer_adsorbed_C(bind::fdiv, n_C, bind::at(w_cond, PAH_id), density);
}
double CSootModel::dH_tot_dt_PAH_each_slfclsn_impl(bind::SizeT PAH_id) {
    double n_H = bind::at(PAH_n_H, PAH_id);
    return phys::dimer_adsorbed_H(bind::fdiv, n_H, bind::at(w_cond, PAH_id), density);
}

// The order is required, because each update reads what the one before it wrote: rates, then
// coefficients, then concentrations, then the two dimer rates. store_PAH_growth then evaluates C
// and H growth per precursor through the dispatchers, so Python overrides of those methods are
// used.
void CSootModel::PAH_growth_update_slfclsn_impl() {
    update_omega_PAH();
    update_ab();
    update_dimer_();
    update_w_inc();
    update_w_cond();
    store_PAH_growth(
        *this, [this](bind::SizeT i) { return dC_tot_dt_PAH_each_slfclsn(i); }, [this](bind::SizeT i) { return dH_tot_dt_PAH_each_slfclsn(i); }, true);
}

// A dimer-dimer collision brings four precursor molecules with all their
// hydrogen; one new particle holds min_n_C carbon atoms.
double CSootModel::inception_N_agg_slfclsn_impl() {
    // One term per precursor. Example: PAH_n_C 16 and min_n_C 378 give 4·16/378 ≈ 0.169 particles
    // per unit of w_inc, which is then divided by density.
    return sum_over_precursors(*this, [this](size_t i) {
        return bind::fdiv(bind::fdiv(bind::at(PAH_n_C, i) * 4, (double)min_n_C) * bind::at(w_inc, i), density);
    });
}

// The same count of four precursor molecules per event, but in carbon atoms, so there is no
// division by min_n_C.
double CSootModel::inception_C_tot_slfclsn_impl() {
    return sum_over_precursors(
        *this, [this](size_t i) { return bind::fdiv(bind::at(PAH_n_C, i) * 4 * bind::at(w_inc, i), density); });
}

double CSootModel::inception_H_tot_slfclsn_impl() {
    return sum_over_precursors(
        *this, [this](size_t i) { return bind::fdiv(bind::at(PAH_n_H, i) * 4 * bind::at(w_inc, i), density); });
}

// ---------------------------------------------------------- lumped balance

void CSootModel::update_dimer_weight_impl() {
    // Each weight comes from this precursor's omega_PAH entry and omega_PAH_tot, so
    // update_omega_PAH must run first. The precursor count is passed along with the total.
    Py_ssize_t n = (Py_ssize_t)PAH_indices.size();
    for (Py_ssize_t i = 0; i < n; ++i)
        bind::at(dimer_weight, i) = csm::dimer_weight_of(omega_PAH_tot, (size_t)n, [&] { return bind::at(omega_PAH, i); });
}

void CSootModel::update_ab_lump_impl() {
    Prefactors p = collision_prefactors(*this);
    // ab_lump_of writes the lumped carbon and hydrogen counts and the inception and condensation
    // coefficients into the four fields listed in braces. The step code stores them the same way.
    csm::ab_lump_of(csm::Checked{*this}, p, {lumpdimer_n_C, lumpdimer_n_H, a_lumpinc, b_lumpcond});
}

// The lumped population is fed by the total dimerisation rate of all precursors, not by any one
// precursor's rate.
void CSootModel::update_lumpdimer__impl() { _lumpdimer_ = steady_dimer(a_lumpinc, b_lumpcond, omega_PAH_tot); }

void CSootModel::update_w_lumpinc_impl() { w_lumpinc = phys::dimer_inception(a_lumpinc, _lumpdimer_); }

void CSootModel::update_w_lumpcond_impl() { w_lumpcond = phys::dimer_condensation(b_lumpcond, _lumpdimer_); }

// A precursor's share of the lumped condensation is its dimer_weight. The lumped rate w_lumpcond
// must therefore be current before this is called.
double CSootModel::dC_tot_dt_PAH_each_slfclsn_lump_impl(bind::SizeT PAH_id) {
    double n_C = bind::at(PAH_n_C, PAH_id);
    return csm::dC_each_slfclsn_lump(n_C, w_lumpcond, bind::at(dimer_weight, PAH_id), density);
}
double CSootModel::dH_tot_dt_PAH_each_slfclsn_lump_impl(bind::SizeT PAH_id) {
    double n_H = bind::at(PAH_n_H, PAH_id);
    return csm::dH_each_slfclsn_lump(n_H, w_lumpcond, bind::at(dimer_weight, PAH_id), density);
}

// The weights need omega_PAH_tot, and the lumped coefficients come before the concentration they
// balance. Reordering these calls mixes values from different steps.
void CSootModel::PAH_growth_update_slfclsn_lump_impl() {
    update_omega_PAH();
    update_dimer_weight();
    update_ab_lump();
    update_lumpdimer_();
    update_w_lumpinc();
    update_w_lumpcond();
    store_PAH_growth(
        *this, [this](bind::SizeT i) { return dC_tot_dt_PAH_each_slfclsn_lump(i); }, [this](bind::SizeT i) { return dH_tot_dt_PAH_each_slfclsn_lump(i); }, true);
}

// Counts two lumped dimers per inception event, where variant 2 counts four precursor molecules.
// Example: lumpdimer_n_C 20 and min_n_C 378 give 40/378 ≈ 0.106 particles per unit of w_lumpinc.
double CSootModel::inception_N_agg_slfclsn_lump_impl() {
    return bind::fdiv(bind::fdiv(lumpdimer_n_C * 2, (double)min_n_C) * w_lumpinc, density);
}

double CSootModel::inception_C_tot_slfclsn_lump_impl() { return bind::fdiv(lumpdimer_n_C * 2 * w_lumpinc, density); }

double CSootModel::inception_H_tot_slfclsn_lump_impl() { return bind::fdiv(lumpdimer_n_H * 2 * w_lumpinc, density); }

// ------------------------------------------------------------- scrubbing
// Rates in mol/(m3 s), scrub_wdot in kmol/(m3 s).

namespace {

// Precursor molecules of precursor i taken by dimer-dimer collisions
// (`incepted(i)`) and by condensing dimers (`condensed(i)`), which give the gas
// one H atom per molecule.
template <class I, class C>
void scrub_self_collision_rows(CSootModel& m, I incepted, C condensed) {
    // The callbacks receive list positions; only the writes into scrub_wdot translate a position
    // to its gas index.
    Py_ssize_t n = (Py_ssize_t)m.PAH_indices.size();
    // Inception rows depend on inception_enabled alone. Condensation rows need growth and PAH
    // adsorption both enabled.
    if (m.inception_enabled) {
        bind::Items s(m.scrub_wdot);
        // The division by 1000 converts mol to kmol. Example: an incepted rate of 4 mol/(m3 s)
        // enters the precursor's row as −0.004.
        for (Py_ssize_t i = 0; i < n; ++i) s.add(bind::at(m.PAH_indices, i), -(incepted(i) / 1000));
    }
    if (m.growth_enabled && m.growth_PAH_adsorption_enabled) {
        bind::Items s(m.scrub_wdot);
        for (Py_ssize_t i = 0; i < n; ++i) {
            s.add(bind::at(m.PAH_indices, i), -(condensed(i) / 1000));
            // One H atom goes back to the gas per condensed molecule, so the H row gains exactly
            // what the precursor row loses.
            s.add(m.H_index, condensed(i) / 1000);
        }
    }
}

}  // namespace

void CSootModel::update_scrub_wdot_PAH_growth_slfclsn_impl() {
    // Variant 2 uses four molecules per inception event and two per condensation event, each from
    // the precursor's own rates.
    scrub_self_collision_rows(
        *this, [this](Py_ssize_t i) { return bind::at(w_inc, i) * 4; },
        [this](Py_ssize_t i) { return bind::at(w_cond, i) * 2; });
}

void CSootModel::update_scrub_wdot_PAH_growth_slfclsn_lump_impl() {
    // Variant 3 splits the lumped rates among the precursors by dimer_weight, with the same
    // factors of four and two.
    scrub_self_collision_rows(
        *this, [this](Py_ssize_t i) { return w_lumpinc * 4 * bind::at(dimer_weight, i); },
        [this](Py_ssize_t i) { return w_lumpcond * 2 * bind::at(dimer_weight, i); });
}

// ------------------------------------------------------ sticking efficiency

void CSootModel::initialize_stick_eff_impl() {
    Py_ssize_t n = (Py_ssize_t)PAH_indices.size();
    for (Py_ssize_t i = 0; i < n; ++i) {
        // The sticking efficiency depends only on the precursor's molar mass. It changes only when
        // this method runs again or the list property is assigned.
        double M = mw(*this, bind::at(PAH_indices, i));
        bind::at(stick_eff, i) = 15.0 * std::pow(M, 4.0);
    }
}

}  // namespace pyrandel
