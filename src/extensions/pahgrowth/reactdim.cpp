/*
 * Implements the reactive dimerisation growth model: it builds the table of precursor pairs,
 * supplies the rate-constant entries, and updates inception and adsorption. update() tries the
 * plain route first. plain_route fills `fused` without running Python code, and fused_update then
 * computes every process in one pass. When that route is refused or fails, update() calls each
 * step through the vtable in a fixed order. Both routes share the reactdim formulas: Checked reads
 * through table entries and the gas wrapper, and Plain reads cached per-step values.
 * create_PAH_dimer sizes the dimer arrays and counts that both routes then test. Scrubbing
 * subtracts consumed precursors from a rate buffer, either through checked writes or through
 * plain_scrub.
 */
#include "reactdim.hpp"

#include <algorithm>
#include <climits>

#include "../sootwrapper/sootwrapper.hpp"

namespace pyrandel {

using bind::at;
using bind::Ref;

BIND_TYPE_OBJECT(CReactDim)

namespace {

// The name H2 is looked up in the gas wrapper so that adsorption can credit the hydrogen it
// releases.
bind::Name n_H2("H2");

// Class name under which an out-of-range scrub write is reported.
constexpr const char* cls = "CReactDim";

// The species of precursor p as PAH_index_at gives it, read in place where
// that read cannot fail (no code runs in between).
inline int species_of(const CReactDim* s, int p) {
    const CSootWrapper* sw = s->soot_wrapper.o;
    // The direct read is taken only when the wrapper is held and p is a valid index. A negative or
    // too-large p, or a missing wrapper, goes to PAH_index_at instead.
    return sw && p >= 0 && (size_t)p < sw->PAH_indices.size() ? sw->PAH_indices.data()[p] : s->PAH_index_at(p);
}

// The molar mass of precursor i as the gas wrapper gives it.
double MW_of(CReactDim* s, int i) { return GasView(s).MW(species_of(s, i)); }

// The checked access of the dimer balance: the table entries and the gas
// wrapper, held for each read.
struct Checked {
    CReactDim* s;
    // Division goes through bind::fdiv, whereas Plain divides directly and only records a zero
    // divisor.
    static double div(double a, double b) { return bind::fdiv(a, b); }
    // The dimer index is ignored and the k_FWD table entry is called, so a subclass override of
    // k_FWD is honoured.
    double k_fwd(size_t, int i, int j) const { return s->vt()->k_FWD(s, i, j); }
    double C(int i) const { return GasView(s).C(species_of(s, i)); }
    // The reverse rate is built from the k_fwd already computed rather than through the k_REV
    // entry, so k_FWD is evaluated once per pair.
    double k_rev(size_t, double k_fwd, int i, int j) const { return s->k_REV_from(k_fwd, i, j); }
};

// The plain access: the step's values (plain_route has proved every read
// inside); a zero divisor is noted, and the fused pass then stops.
struct Plain {
    const CReactDim::Fused& fused;
    // Mutable because div is const. Once set it stays set, and fused_update tests it after each
    // pair.
    mutable bool zero = false;
    double div(double a, double b) const {
        // Under IEEE division a zero divisor yields inf or NaN rather than trapping. The flag lets
        // the caller discard that pass.
        zero = zero || b == 0.0;
        return a / b;
    }
    double k_fwd(size_t kk, int, int) const {
        // Uses the per-pair factor and reduced mass cached by pair_terms for dimer kk. The
        // precursor ids are not consulted.
        return reactdim::k_fwd_from(fused.pairs[kk].factor, fused.pairs[kk].m_red, fused.T);
    }
    double C(int i) const { return fused.C[i]; }
    double k_rev(size_t kk, double k_fwd, int, int) const {
        // The back-reaction numerator also comes from the pair cache, so the molar masses are not
        // read again.
        return phys::back_rate(k_fwd, fused.pairs[kk].back, fused.T);
    }
};

// The scrub rows: per unit of rate, what the species gain.
struct InceptionRow {  // a chemical dimer takes one molecule of each of its two precursors
    // Applied once for each of the dimer's two precursors. For a self-pair (i == j) the same
    // species loses 2r.
    static double own(double r) { return -r; }
};
struct AdsorptionRow {  // an adsorbed PAH takes its precursor and gives up two H atoms as H2
    // Resolved to a gas index by the gas wrapper, either per call or through h2_id on the plain
    // scrub.
    static PyObject* species() { return n_H2; }
    static double own(double r) { return -r; }
    // Each unit of adsorption rate removes one precursor and adds one unit of H2.
    static double other(double r) { return r; }
};

// One checked scrub write; an index outside the array is reported under the
// entry's name and that write skipped.
inline void scrub(const CReactDim* m, const char* entry, bind::DoubleBuf& w, Py_ssize_t i, double delta) {
    // Negative indices count from the end, as in Python. For example, i = -1 with n = 10 gives j =
    // 9.
    const Py_ssize_t n = w.size(), j = i < 0 ? i + n : i;
    // Out-of-range writes go through the base scrub_add with the original index, inside
    // report_unraisable. The failure is reported under cls and the entry name, and the loop
    // carries on.
    if (j >= 0 && j < n) [[likely]]
        w.at(j) += delta;
    else
        bind::report_unraisable<void>(cls, entry, [&] { CPAHGrowthBase::scrub_add(w, i, delta); }, m);
}

}  // namespace

// The base's entries, 8 and 9 replaced, 10 the body shared by every model, then the own ones.
const CReactDimVTable CReactDim::vtable = [] {
    using bind::entry;
    // Starts from a copy of the base table, so every entry not reassigned below keeps the base
    // behaviour.
    auto t = bind::extend<CReactDimVTable>(CPAHGrowthBase::vtable);
    t._update_w_scrub_inception = entry<&CReactDim::update_w_scrub_inception_impl, "_update_w_scrub_inception">();
    t._update_w_scrub_PAH = entry<&CReactDim::update_w_scrub_PAH_impl, "_update_w_scrub_PAH">();
    t.update_w_scrub = pah_growth_update_w_scrub;
    // The model's own entries; each binds its _impl body under the name it carries.
    t._update_phy_dimer = entry<&CReactDim::update_phy_dimer_impl, "_update_phy_dimer">();
    t.k_FWD = entry<&CReactDim::k_FWD_impl, "k_FWD">();
    t.k_REV = entry<&CReactDim::k_REV_impl, "k_REV">();
    t.k_REAC = entry<&CReactDim::k_REAC_impl, "k_REAC">();
    t.beta_fm_soot_PAH = entry<&CReactDim::beta_fm_soot_PAH_impl, "beta_fm_soot_PAH">();
    t.beta_cont_soot_PAH = entry<&CReactDim::beta_cont_soot_PAH_impl, "beta_cont_soot_PAH">();
    t.C_S_soot = entry<&CReactDim::C_S_soot_impl, "C_S_soot">();
    t.k_f_soot_PAH = entry<&CReactDim::k_f_soot_PAH_impl, "k_f_soot_PAH">();
    t.k_r_soot_PAH = entry<&CReactDim::k_r_soot_PAH_impl, "k_r_soot_PAH">();
    t.k_PAH = entry<&CReactDim::k_PAH_impl, "k_PAH">();
    t.soot_PAH_star = entry<&CReactDim::soot_PAH_star_impl, "soot_PAH_star">();
    t._update_PAH_adsorption_rate = entry<&CReactDim::update_PAH_adsorption_rate_impl, "_update_PAH_adsorption_rate">();
    t._update_w_chem_dimer = entry<&CReactDim::update_w_chem_dimer_impl, "_update_w_chem_dimer">();
    t._update_c_soot_PAH_star = entry<&CReactDim::update_c_soot_PAH_star_impl, "_update_c_soot_PAH_star">();
    t._update_k_adsorption = entry<&CReactDim::update_k_adsorption_impl, "_update_k_adsorption">();
    t._update_CH_tot_PAH = entry<&CReactDim::update_CH_tot_PAH_impl, "_update_CH_tot_PAH">();
    t._update_NCH_inception = entry<&CReactDim::update_NCH_inception_impl, "_update_NCH_inception">();
    return t;
}();
// Registers CReactDim's plain_scrub with the plain-scrub mechanism during static initialisation.
// The flag itself is never read.
[[maybe_unused]] const bool plain_scrub_added = add_plain_scrub<CReactDim>();

// ----------------------------------------------------------- construction

void CReactDim::init_impl(PyObject* w) {
    // The base sets up the wrapper first. _reset then goes through dispatch, so the prefactors
    // below are set on a fresh object too.
    CPAHGrowthBase::init_impl(w);
    _reset();
}

void CReactDim::_reset_impl() {
    // All five prefactors return to 1 before the base resets its own state.
    K_REACT_prefactor = 1.0;
    Ea_REACT_prefactor = 1.0;
    k_FWD_prefactor = 1.0;
    K_PAH_ADS_prefactor = 1.0;
    Ea_PAH_ADS_prefactor = 1.0;
    CPAHGrowthBase::_reset_impl();
}

void CReactDim::create_PAH_dimer_impl() {
    // The reference is held for the whole build, so the wrapper's lists stay alive while they are
    // read in place.
    Ref w = wrapper_ref("PAH_indices");
    const CSootWrapper* sw = as_wrapper(w);
    check_precursor_lists(sw);
    const size_t n = sw->PAH_indices.size();
    // Pairs with i <= j, self-pairs included. For example, n = 3 gives 6 dimers:
    // (0,0),(0,1),(0,2),(1,1),(1,2),(2,2).
    const size_t nd = n * (n + 1) / 2;
    // n_dimers and the dimer ids are ints, so the pair count must fit in an int.
    if (nd > (size_t)INT_MAX) bind::raise(PyExc_OverflowError, "too many precursor pairs");
    // Nothing below runs Python code: the wrapper's lists stay as they are.
    for (auto* v : {&k_f_adsorption, &k_r_adsorption, &c_soot_PAH_star, &_PAH_adsorption_rate, &_C_tot_PAH_each,
                    &_H_tot_PAH_each})
        v->resize(n, 0.0);
    // resize keeps existing entries and zero-fills new ones. Values from an earlier build stay at
    // indices that remain.
    for (auto* v : {&dimer_n_C, &dimer_n_H, &c_phy_dimer, &w_chem_dimer, &_N_agg_inception_each,
                    &_C_tot_inception_each, &_H_tot_inception_each})
        v->resize(nd, 0.0);
    dimer_PAH_1_id.resize(nd, 0);
    dimer_PAH_2_id.resize(nd, 0);
    // The counts are set only after every array has its new size.
    n_PAHs = (int)n;
    n_dimers = (int)nd;
    size_t kk = 0;
    // kk runs row by row through the upper triangle. dimer_PAH_1_id is therefore non-decreasing,
    // and the second id is never below the first.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i; j < n; ++j, ++kk) {
            // Ids are precursor positions in the wrapper's list, not gas species indices.
            // species_of maps them.
            dimer_PAH_1_id[kk] = (int)i;
            dimer_PAH_2_id[kk] = (int)j;
            // A dimer's atom counts are the sums of its two precursors' counts.
            dimer_n_C[kk] = sw->PAH_n_C[i] + sw->PAH_n_C[j];
            dimer_n_H[kk] = sw->PAH_n_H[i] + sw->PAH_n_H[j];
        }
}

// ------------------------------------------------------- Arrhenius constants

inline double CReactDim::k_reac_at(double T) {
    // k_REAC and k_PAH differ only in their prefactors and the constant passed. Both route exp
    // through arrhenius_exp's cache, so equal arguments reuse the last result.
    return phys::scaled_arrhenius(phys::plain_div, [this](double x) { return arrhenius_exp(x); }, K_REACT_prefactor,
                                  5e6, Ea_REACT_prefactor, constants.R_const, T);
}

inline double CReactDim::k_pah_at(double T) {
    return phys::scaled_arrhenius(phys::plain_div, [this](double x) { return arrhenius_exp(x); }, K_PAH_ADS_prefactor,
                                  2e10, Ea_PAH_ADS_prefactor, constants.R_const, T);
}

// ------------------------------------------------------------------ update

// On the exact class with its own table a switch is the wrapper's field (no
// override can intervene), read when the process starts.
bool CReactDim::inception_on() {
    // The wrapper field may be read directly only when the object is exactly CReactDim on its own
    // table. Otherwise the possibly overridden switch method is called.
    const bool exact = bind::own_bodies<CReactDim, bind::Kin::exact>(this) && vtab == &vtable;
    // Without a soot wrapper the method is called whatever the class.
    return exact && soot_wrapper ? soot_wrapper.o->inception_enabled : inception_enabled();
}
bool CReactDim::adsorption_on() {
    const bool exact = bind::own_bodies<CReactDim, bind::Kin::exact>(this) && vtab == &vtable;
    return exact && soot_wrapper ? soot_wrapper.o->PAH_adsorption_enabled : PAH_adsorption_enabled();
}

// On the plain route in one fused pass; otherwise each process through its
// entries, in their order.
void CReactDim::update_impl() {
    // The plain route may still end in the checked route: a zero divisor makes fused_update return
    // false, and the steps below then redo the whole update.
    if (plain_route()) {
        // Both processes off means nothing to compute on either route.
        if (!fused.inception && !fused.adsorption) return;
        if (fused_update()) return;
    }
    // The order is required: _update_w_chem_dimer reads c_phy_dimer, and _update_NCH_inception
    // reads w_chem_dimer.
    if (inception_on()) {
        vt()->_update_phy_dimer(this);
        vt()->_update_w_chem_dimer(this);
        vt()->_update_NCH_inception(this);
    }
    if (adsorption_on()) {
        // soot_PAH_star recomputes k_f itself. The rate step reads c_soot_PAH_star, and
        // _update_CH_tot_PAH reads the rate, so these three must run in this order.
        vt()->_update_k_adsorption(this);
        vt()->_update_c_soot_PAH_star(this);
        vt()->_update_PAH_adsorption_rate(this);
        vt()->_update_CH_tot_PAH(this);
    }
}

bool CReactDim::plain_route() {
    // plain_start fills the shared step state in `fused` and refuses objects that are not
    // eligible.
    if (!plain_start(this, fused, bind::own_bodies<CReactDim, bind::Kin::exact>(this), &vtable)) return false;
    // Returning true with both processes off lets update_impl return without work.
    if (!fused.inception && !fused.adsorption) return true;
    // A negative n_dimers is treated as zero dimers.
    const size_t n = fused.mass.size(), nd = (size_t)std::max(n_dimers, 0);
    if (!fused.plain_C()) return false;
    if (fused.inception) {
        // Every array the fused inception pass writes or reads must match the dimer count, and the
        // pair cache must be valid.
        if (!all_sized(nd, dimer_PAH_1_id, dimer_PAH_2_id, dimer_n_C, dimer_n_H, c_phy_dimer) ||
            !process_arrays_sized(*this, nd, true, false, w_chem_dimer) || !pair_terms(nd))
            return false;
        fused.k_reac = k_reac_at(fused.T);
    }
    if (fused.adsorption) {
        // Only these divisors are tested by the entries (in beta_cont_soot_PAH and _update_CH_tot_PAH).
        if (fused.rho == 0.0 || 3.0 * fused.mu == 0.0 ||
            !all_sized(n, k_f_adsorption, k_r_adsorption, c_soot_PAH_star) ||
            !process_arrays_sized(*this, n, false, true, w_chem_dimer))
            return false;
        fused.k_pah = k_pah_at(fused.T);
        // Both continuum parts depend only on the step, so they are computed once here instead of
        // once per precursor as beta_cont_soot_PAH does.
        fused.cont_a = phys::cont_diffusion(phys::plain_div, fused.T, fused.mu);
        fused.cont_agg =
            phys::slip_correction(phys::plain_div, [this](double y) { return slip_exp(fused.sw, y); }, fused.lam, d_m) / d_g;
    }
    if (fused.C.size() != n) fused.C.resize(n);
    const int* idx = fused.sw->PAH_indices.data();
    // Concentrations are read in precursor order through the wrapper's species indices.
    for (size_t i = 0; i < n; ++i) fused.C[i] = fused.C_of(idx[i]);
    return true;
}

// The pair terms of every dimer, kept where they hold (a kept pair's ids were
// in range, and the precursor count has not changed since: it would have
// changed the geometry version). False where a pair's precursor lies outside
// the step or their diameters add up to zero (reduced_d reports it).
bool CReactDim::pair_terms(size_t nd) {
    const size_t n = fused.mass.size();
    // Comparing bits means any change to the prefactor, including a sign of zero, invalidates the
    // cache.
    const uint64_t f = std::bit_cast<uint64_t>(k_FWD_prefactor);
    if (fused.pairs.size() != nd || fused.pairs_version != fused.version || fused.pairs_prefactor != f) [[unlikely]] {
        // Fresh pairs carry ids -1, so none matches below and every pair is recomputed.
        fused.pairs.assign(nd, Fused::Pair{});
        fused.pairs_version = fused.version;
        fused.pairs_prefactor = f;
    }
    const int *id_1 = dimer_PAH_1_id.data(), *id_2 = dimer_PAH_2_id.data();
    for (size_t kk = 0; kk < nd; ++kk) {
        const int i = id_1[kk], j = id_2[kk];
        Fused::Pair& p = fused.pairs[kk];
        // A cached pair is reused only if its ids match the current table.
        if (p.i == i && p.j == j) [[likely]]
            continue;
        // Ids are cast to size_t, so a negative id fails this test as well.
        if ((size_t)i >= n || (size_t)j >= n) return false;  // negative ids wrap to large sizes
        const double d_i = fused.diam[i], d_j = fused.diam[j];
        // Returned before reduced_d_of would divide by zero, so the checked route can raise
        // instead.
        if (d_i + d_j == 0.0) return false;
        const double d_red = reduced_d_of(phys::plain_div, d_i, d_j);
        // Stores what k_FWD and k_REV need from this pair alone: the collision factor, the reduced
        // mass and the back-reaction numerator.
        p = Fused::Pair{i, j, reactdim::k_fwd_factor(k_FWD_prefactor, d_red),
                        phys::reduced(fused.mass[i], fused.mass[j]),
                        reactdim::back_numerator(fused.kept[i].key().MW, fused.kept[j].key().MW)};
    }
    return true;
}

bool CReactDim::fused_update() {
    const double rho = fused.rho;
    if (fused.inception) {
        // pairs.size() equals the dimer count pair_terms checked, so every index below is inside
        // every array.
        const size_t nd = fused.pairs.size();  // the dimer count plain_route proved (a negative one is none)
        const bool partial = fused.partial();
        const Plain a{fused};
        const double k_reac = fused.k_reac;
        // Read once: the stores below could otherwise alias them.
        const int *id_1 = dimer_PAH_1_id.data(), *id_2 = dimer_PAH_2_id.data();
        const double *n_Cs = dimer_n_C.data(), *n_Hs = dimer_n_H.data();
        double *c_phy = c_phy_dimer.data(), *w_chem = w_chem_dimer.data();
        double *N_each = _N_agg_inception_each.data(), *C_each = _C_tot_inception_each.data(),
               *H_each = _H_tot_inception_each.data();
        InceptionTotals tot;
        for (size_t kk = 0; kk < nd; ++kk) {
            // Evaluates the same steady-state formula as update_phy_dimer_impl, with Plain reads.
            const double c = reactdim::phy_dimer_of(a, kk, id_1[kk], id_2[kk], k_reac);
            // Earlier dimers are already stored when this returns. The checked route then rewrites
            // them with the same values.
            if (a.zero) return false;
            c_phy[kk] = c;
            const double w = reactdim::chem_dimer_of(k_reac, c);
            w_chem[kk] = w;
            const double n_C = n_Cs[kk];
            const double dC = phys::incepted_atoms(phys::plain_div, 1.0, w, n_C, rho);
            const double dH = phys::incepted_atoms(phys::plain_div, 1.0, w, n_Hs[kk], rho);
            // new_particles is told whether partial addition is on, using the flag plain_start
            // recorded.
            const double dN = phys::new_particles(phys::plain_div, partial, n_C, w, rho);
            C_each[kk] = dC;
            H_each[kk] = dH;
            N_each[kk] = dN;
            // Totals are accumulated in dimer order, matching the running sums of
            // update_NCH_inception_impl.
            tot.add(dN, dC, dH);
        }
        // The totals are stored only after every dimer has been computed.
        tot.store(*this);
    }
    if (fused.adsorption) {
        const size_t n = fused.mass.size();
        const double T = fused.T, lam = fused.lam, k_pah = fused.k_pah;
        const double d_g_ = d_g, m_agg_ = m_agg, soot_MW_ = soot_MW, c_agg = c_soot_agg;
        const double *n_Cs = fused.sw->PAH_n_C.data(), *n_Hs = fused.sw->PAH_n_H.data();
        double *k_fs = k_f_adsorption.data(), *k_rs = k_r_adsorption.data(), *stars = c_soot_PAH_star.data(),
               *rates = _PAH_adsorption_rate.data(), *C_each = _C_tot_PAH_each.data(), *H_each = _H_tot_PAH_each.data();
        AdsorbedCH tot;
        for (size_t i = 0; i < n; ++i) {
            const double d_i = fused.diam[i];
            // The inverse reduced mass of the aggregate and the precursor feeds the free-molecular
            // kernel.
            const double fm = phys::beta_fm(phys::sqrt_of, T, d_i, d_g_, 1.0 / m_agg_ + 1.0 / fused.mass[i]);
            const double C_S = phys::slip_correction(phys::plain_div, phys::exp_of, lam, d_i);
            const double cont = phys::beta_cont(phys::plain_div, fused.cont_a, C_S, d_i, fused.cont_agg, d_g_);
            // Blends the free-molecular and continuum kernels, as k_f_soot_PAH_impl does.
            const double k_f = phys::harmonic_blend(phys::plain_div, constants.Av_const, fm, cont);
            // The back rate is computed from this k_f, as k_r_from does on the checked route.
            const double k_r = phys::back_rate(k_f, reactdim::back_numerator(soot_MW_, fused.kept[i].key().MW), T);
            k_fs[i] = k_f;
            k_rs[i] = k_r;
            const double star = reactdim::star_of(k_f, c_agg, fused.C[i], k_r, k_pah);
            stars[i] = star;
            const double r = k_pah * star;
            rates[i] = r;
            // Writes precursor i's carbon and hydrogen through its last two arguments and adds
            // them to the running totals.
            tot.add(n_Cs[i], n_Hs[i], r, rho, C_each[i], H_each[i]);
        }
        _C_tot_PAH_total = tot.C;
        _H_tot_PAH_total = tot.H;
    }
    return true;
}

// ----------------------------------------------------------- rate constants

double CReactDim::k_FWD_impl(int i, int j) {
    // Both reduced quantities come from the table, so overrides of reduced_d or reduced_m apply
    // here.
    const double d_red = vtab->reduced_d(this, i, j);
    const double m_red = vtab->reduced_m(this, i, j);
    const double T = GasView(this).T();
    return reactdim::k_fwd_from(reactdim::k_fwd_factor(k_FWD_prefactor, d_red), m_red, T);
}

double CReactDim::k_REV_from(double k_fwd, int i, int j) {
    const double MW_i = MW_of(this, i);
    const double MW_j = MW_of(this, j);
    // The reverse rate depends on the two molar masses and on T.
    return phys::back_rate(k_fwd, reactdim::back_numerator(MW_i, MW_j), GasView(this).T());
}

// Calls k_FWD through the table, so an overridden forward rate also feeds k_REV.
double CReactDim::k_REV_impl(int i, int j) { return k_REV_from(vt()->k_FWD(this, i, j), i, j); }

double CReactDim::k_REAC_impl() { return k_reac_at(GasView(this).T()); }
double CReactDim::k_PAH_impl() { return k_pah_at(GasView(this).T()); }

double CReactDim::beta_fm_soot_PAH_impl(int i) {
    const double d_i = vtab->PAH_diameter(this, i);
    const double m_i = vtab->PAH_mass(this, i);
    const double T = GasView(this).T();
    return phys::beta_fm(phys::sqrt_of, T, d_i, d_g, 1.0 / m_agg + 1.0 / m_i);
}

double CReactDim::beta_cont_soot_PAH_impl(int i) {
    const double T = GasView(this).T(), mu = GasView(this).mu();
    const double d_i = vtab->PAH_diameter(this, i);
    // bind::fdiv checks this division by the viscosity. plain_route tests mu for zero for the same
    // reason.
    const double a = phys::cont_diffusion(bind::fdiv, T, mu);
    // C_S_soot is called twice through the table, once for the precursor and once for d_m. The
    // fused pass computes the d_m part once per step as cont_agg.
    const double C_S_i = vt()->C_S_soot(this, d_i);
    const double C_S_m = vt()->C_S_soot(this, d_m);
    return phys::beta_cont(phys::plain_div, a, C_S_i, d_i, C_S_m / d_g, d_g);
}

double CReactDim::C_S_soot_impl(double d) {
    return phys::slip_correction(phys::plain_div, phys::exp_of, GasView(this).lambda(), d);
}

double CReactDim::k_f_soot_PAH_impl(int i) {
    const double fm = vt()->beta_fm_soot_PAH(this, i);
    const double cont = vt()->beta_cont_soot_PAH(this, i);
    return phys::harmonic_blend(phys::plain_div, constants.Av_const, fm, cont);
}

double CReactDim::k_r_from(double k_f, int i) {
    const double MW_i = MW_of(this, i);
    // The pair here is soot and precursor, so the numerator takes soot_MW in place of a second
    // precursor's molar mass.
    return phys::back_rate(k_f, reactdim::back_numerator(soot_MW, MW_i), GasView(this).T());
}

// Calls k_f_soot_PAH through the table, so an overridden k_f also feeds k_r.
double CReactDim::k_r_soot_PAH_impl(int i) { return k_r_from(vt()->k_f_soot_PAH(this, i), i); }

double CReactDim::soot_PAH_star_impl(int i) {
    // k_f comes from the table entry, but k_r comes from k_r_from rather than the k_r_soot_PAH
    // entry.
    const double k_f = vt()->k_f_soot_PAH(this, i);
    // star_of clamps a negative concentration to zero.
    const double C_i = GasView(this).C(species_of(this, i));
    const double k_r = k_r_from(k_f, i);
    return reactdim::star_of(k_f, c_soot_agg, C_i, k_r, vt()->k_PAH(this));
}

// ---------------------------------------------------------------- inception

// Python code may run inside the gas accessors (an overridden `mean_MW`), so
// every array is indexed afresh and bounds-checked.
void CReactDim::update_phy_dimer_impl() {
    // k_REAC is read once per call, since it depends only on T.
    const double k_reac = vt()->k_REAC(this);
    const Checked a{this};
    for (int kk = 0; kk < n_dimers; ++kk) {
        // at() checks each index, because Python code run by the accessors could resize the
        // arrays.
        const int i = at(dimer_PAH_1_id, kk), j = at(dimer_PAH_2_id, kk);
        const double c = reactdim::phy_dimer_of(a, (size_t)kk, i, j, k_reac);
        at(c_phy_dimer, kk) = c;
    }
}

void CReactDim::update_w_chem_dimer_impl() {
    const double k_reac = vt()->k_REAC(this);
    for (int kk = 0; kk < n_dimers; ++kk) {
        // chem_dimer_of clamps a negative product at zero.
        const double c = at(c_phy_dimer, kk);
        at(w_chem_dimer, kk) = reactdim::chem_dimer_of(k_reac, c);
    }
}

void CReactDim::update_NCH_inception_impl() {
    // The totals restart from zero on each call and are summed in dimer order.
    _N_agg_inception_total = 0.0;
    _C_tot_inception_total = 0.0;
    _H_tot_inception_total = 0.0;
    const double rho = GasView(this).rho();
    for (int kk = 0; kk < n_dimers; ++kk) {
        const double w = at(w_chem_dimer, kk), n_C = at(dimer_n_C, kk), n_H = at(dimer_n_H, kk);
        const double dC = phys::incepted_atoms(phys::plain_div, 1.0, w, n_C, rho);
        const double dH = phys::incepted_atoms(phys::plain_div, 1.0, w, n_H, rho);
        at(_C_tot_inception_each, kk) = dC;
        at(_H_tot_inception_each, kk) = dH;
        // The partial-addition switch is read for each dimer.
        const double dN = phys::new_particles(phys::plain_div, partial_addition_on(), n_C, w, rho);
        at(_N_agg_inception_each, kk) = dN;
        _N_agg_inception_total += dN;
        _C_tot_inception_total += dC;
        _H_tot_inception_total += dH;
    }
}

// ---------------------------------------------------------------- adsorption

void CReactDim::update_k_adsorption_impl() {
    for (int i = 0; i < n_PAHs; ++i) {
        // k_f goes through the table and k_r goes through k_r_from.
        const double k_f = vt()->k_f_soot_PAH(this, i);
        const double k_r = k_r_from(k_f, i);
        at(k_f_adsorption, i) = k_f;
        at(k_r_adsorption, i) = k_r;
    }
}

void CReactDim::update_c_soot_PAH_star_impl() {
    for (int i = 0; i < n_PAHs; ++i) {
        const double c = vt()->soot_PAH_star(this, i);
        at(c_soot_PAH_star, i) = c;
    }
}

void CReactDim::update_PAH_adsorption_rate_impl() {
    // k_PAH is read once, since it depends only on T.
    const double k_pah = vt()->k_PAH(this);
    for (int i = 0; i < n_PAHs; ++i) {
        const double c = at(c_soot_PAH_star, i);
        at(_PAH_adsorption_rate, i) = k_pah * c;
    }
}

void CReactDim::update_CH_tot_PAH_impl() {
    _C_tot_PAH_total = 0.0;
    _H_tot_PAH_total = 0.0;
    const double rho = GasView(this).rho();
    AdsorbedCH tot;
    for (int i = 0; i < n_PAHs; ++i) {
        const double r = at(_PAH_adsorption_rate, i);
        const double n_C = PAH_n_C_at(i);
        // With no precursors, a zero density raises nothing. The test comes after r and n_C are
        // read, so errors from those reads are raised first.
        if (rho == 0.0) bind::raise(PyExc_ZeroDivisionError, "float division");
        const double n_H = PAH_n_H_at(i);
        double dC, dH;
        tot.add(n_C, n_H, r, rho, dC, dH);
        at(_C_tot_PAH_each, i) = dC;
        at(_H_tot_PAH_each, i) = dH;
        // The totals are written on each pass, so a raise at a later precursor leaves the sums of
        // the ones before it.
        _C_tot_PAH_total = tot.C;
        _H_tot_PAH_total = tot.H;
    }
}

// ----------------------------------------------------------------- scrubbing

// The checked writers: every rate and index read afresh, each write tested
// against the buffer.
void CReactDim::update_w_scrub_inception_impl(bind::DoubleBuf& w) {
    for (int kk = 0; kk < n_dimers; ++kk) {
        const double r = at(w_chem_dimer, kk);
        // Dimer ids are precursor positions, mapped here to gas species indices.
        const int s_i = species_of(this, at(dimer_PAH_1_id, kk));
        const int s_j = species_of(this, at(dimer_PAH_2_id, kk));
        scrub(this, "_update_w_scrub_inception", w, s_i, InceptionRow::own(r));
        scrub(this, "_update_w_scrub_inception", w, s_j, InceptionRow::own(r));
    }
}

void CReactDim::update_w_scrub_PAH_impl(bind::DoubleBuf& w) {
    // The H2 index is looked up once before the loop.
    const int h = GasView(this).index(AdsorptionRow::species());
    for (int i = 0; i < n_PAHs; ++i) {
        const double r = at(_PAH_adsorption_rate, i);
        const int s = species_of(this, i);
        scrub(this, "_update_w_scrub_PAH", w, s, AdsorptionRow::own(r));
        scrub(this, "_update_w_scrub_PAH", w, h, AdsorptionRow::other(r));
    }
}

// The plain writer: the two scrub entries on a plain array, the same additions in
// the same order at elements found once, where the lists cover the counts,
// every dimer's precursors are in the wrapper's list, the index of H2 is known
// to the gas wrapper's cache and every write lands inside the array.
bool CReactDim::plain_scrub(const bind::F64Span& w) {
    const CSootWrapper* sw = soot_wrapper.o;
    CSootGas* g = sw ? sw->gas() : nullptr;
    const size_t nd = (size_t)std::max(n_dimers, 0), n = (size_t)std::max(n_PAHs, 0);
    // Every list must match the counts, and the H2 index must be resolvable from the cache.
    // Otherwise false hands the work to the checked scrub entries.
    if (!g || !all_sized(nd, w_chem_dimer, dimer_PAH_1_id, dimer_PAH_2_id) ||
        !all_sized(n, _PAH_adsorption_rate, sw->PAH_indices) || !h2_id.find(g, {AdsorptionRow::species()}))
        return false;
    // A null slot means the index falls outside the array.
    double* w_H2 = w.slot(h2_id[0]);
    if (!w_H2) return false;
    const size_t np = sw->PAH_indices.size();
    // The member buffer is reused between calls instead of being reallocated.
    scrub_at_.resize(np);
    double** elem = scrub_at_.data();
    for (size_t p = 0; p < np; ++p)
        if (!(elem[p] = w.slot(sw->PAH_indices.data()[p]))) return false;
    const int *id_1 = dimer_PAH_1_id.data(), *id_2 = dimer_PAH_2_id.data();
    const double* wc = w_chem_dimer.data();
    for (size_t kk = 0; kk < nd; ++kk) {
        const size_t p = (size_t)id_1[kk], q = (size_t)id_2[kk];  // negative ids wrap
        // Ids outside the precursor list make the plain writer give up.
        if (p >= np || q >= np) return false;
        const double r = wc[kk];
        *elem[p] += InceptionRow::own(r);
        *elem[q] += InceptionRow::own(r);
    }
    const double* ra = _PAH_adsorption_rate.data();
    // n equals the precursor-list size, as proved above, so elem[i] is valid for every i.
    for (size_t i = 0; i < n; ++i) {
        const double r = ra[i];
        *elem[i] += AdsorptionRow::own(r);
        *w_H2 += AdsorptionRow::other(r);
    }
    return true;
}

// ------------------------------------------------------------------ tables

namespace {

using Self = CReactDim;
// The attribute table is built from the same field list the header declares.
const bind::Field fields[] = {REACTDIM_FIELDS(BIND_ROW)};
BIND_DERIVED_METHOD_TABLES(REACTDIM_METHODS, REACTDIM_REDEFINES)

}  // namespace

bind::ClassSpec& CReactDim::spec() {
    // Built once on first call. init binds init_impl to the single soot_wrapper argument.
    static bind::ClassSpec s = bind::define<CReactDim>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .init = bind::Init<&CReactDim::init_impl, "soot_wrapper">::init,
        .vtable = &vtable,
        .vtable_size = sizeof vtable,
        .checksums = {0x2165b13, 0x0327a1d, 0x686ca3c},
    });
    return s;
}

}  // namespace pyrandel
