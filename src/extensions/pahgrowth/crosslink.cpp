/*
 * Computes the cross-linking PAH growth step. For each precursor it finds a radical concentration,
 * a dimer formation rate and an adsorption rate onto soot aggregates, and from them the carbon,
 * hydrogen and new-particle amounts they bring. It also writes scrub terms that remove precursors
 * from a production-rate buffer and credit H2 or H. Each quantity has a checked route, through the
 * class's table entries and a GasView, and a plain route, where plain_route first proves every
 * index and divisor and fused_update then loops over raw arrays. Checked and Plain give the same
 * accessors to the xlink formulas, so both routes run one computation. CCrossLink sets the linear
 * radical form in its table.
 */
#include "crosslink.hpp"

#include <climits>
#include <optional>

namespace pyrandel {

using bind::at;
using bind::fdiv;
using bind::pymax;
using bind::Ref;

BIND_TYPE_OBJECT(CCrossLink)

namespace {

// The two gas species that the radical and scrub formulas read.
bind::Name n_H("H");
bind::Name n_H2("H2");

// The checked access: every value through the class's entries and the gas
// wrapper the step holds (`gas`, where the step reads the gas), read afresh and
// bounds-checked; each entry reports its own errors.
struct Checked {
    using Div = xlink::CheckedDiv;
    // Neither pointer is owned. gas is null in steps that read no gas, which must then not call T,
    // C_PAH, C_H2 or C_H.
    CrossLinkCommon* s;
    const GasView* gas;
    double T() const { return gas->T(); }
    double n_C(size_t i) const { return s->PAH_n_C_at((int)i); }
    // The temperature factors are recomputed from T on every call.
    phys::RadicalT temps(double T) const { return phys::radical_T(fdiv, T, s->k_r1_prefactor, s->k_f2_prefactor); }
    double f1() const { return s->k_f1_prefactor; }
    // Called through cvt(), so an overriding entry is used.
    double k_f3(size_t i) const { return s->cvt()->k_f3_crosslinking(s, (int)i); }
    double k_f4(size_t i) const { return s->cvt()->k_f4_crosslinking(s, (int)i); }
    double C_PAH(size_t i) const { return gas->C(s->PAH_index_at((int)i)); }
    // The H2 and H indices are looked up again on each call.
    double C_H2() const { return gas->C(gas->index(n_H2)); }
    double C_H() const { return gas->C(gas->index(n_H)); }
    double radical(size_t i) const { return at(s->c_PAH_radical, (int)i); }
    double c_agg() const { return s->c_soot_agg; }
};

// The plain access: the step's values and the wrappers' fields read in place
// (plain_route has proved every read inside and every divisor non-zero).
struct Plain {
    using Div = xlink::PlainDiv;
    // Borrowed pointers into wrapper and step arrays, valid only for one fused_update run, whose
    // sizes plain_route has checked.
    const CSootGas* gas;
    const int* idx;
    const double *n_C_, *c, *k_f3_, *k_f_soot_;
    double f1_, f4_, c_agg_;
    // Computed once by plain_route, which is why temps ignores its argument.
    phys::RadicalT t;
    double T_, C_H2_, C_H_;
    double T() const { return T_; }
    double n_C(size_t i) const { return n_C_[i]; }
    const phys::RadicalT& temps(double) const { return t; }
    double f1() const { return f1_; }
    double k_f3(size_t i) const { return k_f3_[i]; }
    // k_f4 from the stored k_f_soot with the same formula as the entry.
    double k_f4(size_t i) const { return xlink::k_f4_of(k_f_soot_[i], f4_); }
    double C_PAH(size_t i) const { return gas->C_plain(idx[i]); }
    double C_H2() const { return C_H2_; }
    double C_H() const { return C_H_; }
    // c is the output array that the radical loop fills first; the dimer and adsorption loops read
    // it afterwards.
    double radical(size_t i) const { return c[i]; }
    double c_agg() const { return c_agg_; }
};

// The scrub rows: per unit of a precursor's rate, what its own species and one
// named species of the gas gain.
struct InceptionRow {  // two precursor molecules consumed and one H2 released per dimer
    // Example: a dimer rate r = 1e-3 takes 2e-3 from the precursor's entry and adds 1e-3 to H2's.
    static constexpr bind::Vec<double> CrossLinkCommon::*rate = &CrossLinkCommon::w_dimer;
    static PyObject* species() { return n_H2; }
    static double own(double r) { return -2.0 * r; }
    static double other(double r) { return r; }
};
// Example: r = 1e-3 takes 1e-3 from the precursor's entry and adds 2e-3 to H's.
struct AdsorptionRow {  // an adsorbed radical takes its precursor and releases two H atoms
    static constexpr bind::Vec<double> CrossLinkCommon::*rate = &CrossLinkCommon::_PAH_adsorption_rate;
    static PyObject* species() { return n_H; }
    static double own(double r) { return -r; }
    static double other(double r) { return 2.0 * r; }
};

// The checked writer of one scrub entry: every value read afresh, the named
// species looked up on every pass, each write tested against the buffer; the
// first failure ends the entry, whose table wrapper reports it.
template <class Row>
void scrub_checked(CrossLinkCommon* s, bind::DoubleBuf& w) {
    // With no precursors nothing is written and no GasView is built.
    if (s->n_PAHs <= 0) return;
    GasView gas(s);
    for (int i = 0; i < s->n_PAHs; ++i) {
        const double r = at(s->*Row::rate, i);
        scrub_at(w, s->PAH_index_at(i), Row::own(r));
        // The H2 or H index is looked up again on every pass.
        scrub_at(w, gas.index(Row::species()), Row::other(r));
    }
}

// The plain writer: the same additions at elements found once.
template <class Row>
[[gnu::always_inline]] inline void scrub_plain(const CrossLinkCommon* s, size_t i, double& own, double& other) {
    // No bounds check here, because plain_scrub has matched the array sizes to n.
    const double r = (s->*Row::rate).data()[i];
    own += Row::own(r);
    other += Row::other(r);
}

}  // namespace

// ------------------------------------------------------ shared by the three classes

void CrossLinkCommon::reset_prefactors() {
    // Every prefactor returns to 1.0, the neutral multiplier.
    k_f1_prefactor = 1.0;
    k_r1_prefactor = 1.0;
    k_f2_prefactor = 1.0;
    k_f3_prefactor = 1.0;
    k_f4_prefactor = 1.0;
}

void CrossLinkCommon::create_radicals() {
    Ref w = wrapper_ref("PAH_indices");
    const CSootWrapper* sw = as_wrapper(w);
    check_precursor_lists(sw);
    const size_t n = sw->PAH_indices.size();
    // n_PAHs is an int, so a count above INT_MAX raises instead of wrapping.
    if (n > (size_t)INT_MAX) bind::raise(PyExc_OverflowError, "too many precursors");
    n_PAHs = (int)n;
    // Every per-precursor array is sized to n, with new entries set to 0.0.
    for (auto* v : {&c_PAH_radical, &_PAH_adsorption_rate, &_C_tot_PAH_each, &_H_tot_PAH_each, &w_dimer,
                    &_N_agg_inception_each, &_C_tot_inception_each, &_H_tot_inception_each})
        v->resize(n, 0.0);
}

// ------------------------------------------------------------ kinetic entries

double CrossLinkCommon::k_f3_crosslinking_impl(int i) {
    const double T = GasView(this).T();
    // The reduced mass of precursor i with itself, for two like molecules colliding.
    const double m_red = vtab->reduced_m(this, i, i);
    return xlink::k_f3_of(T, m_red, vtab->PAH_diameter(this, i), k_f3_prefactor);
}

double CrossLinkCommon::beta_fm_soot_PAH_impl(int i) {
    const double T = GasView(this).T();
    const double d_i = vtab->PAH_diameter(this, i);
    const double m_i = vtab->PAH_mass(this, i);
    // 1/m_i + 1/m_agg is the inverse reduced mass of a precursor and an aggregate.
    return phys::beta_fm(phys::pow_root, T, d_i, d_g, fdiv(1.0, m_i) + fdiv(1.0, m_agg));
}

double CrossLinkCommon::C_S_soot_impl(double d) {
    // The slip correction uses the gas's mean free path.
    return phys::slip_correction(fdiv, phys::exp_of, GasView(this).lambda(), d);
}

double CrossLinkCommon::beta_cont_soot_PAH_impl(int i) {
    GasView gas(this);
    const double T = gas.T(), mu = gas.mu();
    const double d_i = vtab->PAH_diameter(this, i);
    // Called through the table, so an override applies to both the precursor and the aggregate
    // terms.
    auto C_S = [this](double d) { return cvt()->C_S_soot(this, d); };
    // The aggregate's term first: its correction C_S at d_m over d_g.
    const double a = phys::cont_diffusion(fdiv, T, mu), agg = fdiv(C_S(d_m), d_g);
    return phys::beta_cont(fdiv, a, C_S(d_i), d_i, agg, d_g);
}

double CrossLinkCommon::k_f_soot_PAH_impl(int i) {
    const double fm = cvt()->beta_fm_soot_PAH(this, i);
    // Blends the free-molecular and continuum coefficients through phys::harmonic_blend with
    // Avogadro's constant.
    return phys::harmonic_blend(fdiv, constants.Av_const, fm, cvt()->beta_cont_soot_PAH(this, i));
}

double CrossLinkCommon::k_f4_crosslinking_impl(int i) {
    return xlink::k_f4_of(cvt()->k_f_soot_PAH(this, i), k_f4_prefactor);
}

double CrossLinkCommon::PAH_radical_linear(int i) {
    GasView gas(this);
    return xlink::radical_of<false>(Checked{this, &gas}, (size_t)i);
}

double CrossLinkCommon::PAH_radical_quadratic(int i) {
    GasView gas(this);
    return xlink::radical_of<true>(Checked{this, &gas}, (size_t)i);
}

// --------------------------------------------------------- the steps by name

void CrossLinkCommon::radical_step(RadicalEntry radical) {
    // Each result is stored before the next is computed, so a raising entry leaves the earlier
    // precursors updated.
    for (int i = 0; i < n_PAHs; ++i) {
        const double c = radical(this, i);
        at(c_PAH_radical, i) = c;
    }
}

// Radical + precursor molecule (the precursor concentration read afresh), or radical + radical.
template <bool quadratic>
void CrossLinkCommon::w_dimer_step() {
    if (n_PAHs <= 0) return;
    std::optional<GasView> gas;
    // Only the linear form reads the precursor concentration; the quadratic form pairs two
    // radicals and passes a null gas.
    if constexpr (!quadratic) gas.emplace(this);
    const Checked a{this, gas ? &*gas : nullptr};
    for (int i = 0; i < n_PAHs; ++i) {
        const double w = xlink::w_dimer_of<quadratic>(a, (size_t)i);
        at(w_dimer, i) = w;
    }
}
// Both forms are instantiated here for use by other translation units.
template void CrossLinkCommon::w_dimer_step<false>();
template void CrossLinkCommon::w_dimer_step<true>();

void CrossLinkCommon::adsorption_rate_step() {
    // Adsorption reads no gas, so no GasView is built.
    const Checked a{this, nullptr};
    for (int i = 0; i < n_PAHs; ++i) {
        const double r = xlink::adsorption_of(a, (size_t)i);
        at(_PAH_adsorption_rate, i) = r;
    }
}

void CrossLinkCommon::CH_tot_PAH_step() {
    // Totals are zeroed first, so with no precursors they read 0.
    _C_tot_PAH_total = 0.0;
    _H_tot_PAH_total = 0.0;
    if (n_PAHs <= 0) return;
    const double rho = GasView(this).rho();
    AdsorbedCH tot;
    for (int i = 0; i < n_PAHs; ++i) {
        // A zero density raises ZeroDivisionError before the first entry is written.
        if (rho == 0.0) bind::raise(PyExc_ZeroDivisionError, "float division");
        const double r = at(_PAH_adsorption_rate, i);
        const double n_C = PAH_n_C_at(i);
        const double n_H = PAH_n_H_at(i);
        double dC, dH;
        tot.add(n_C, n_H, r, rho, dC, dH);
        at(_C_tot_PAH_each, i) = dC;
        at(_H_tot_PAH_each, i) = dH;
        // Totals are stored after each precursor, so a later failure leaves the sums of the
        // precursors already done.
        _C_tot_PAH_total = tot.C;
        _H_tot_PAH_total = tot.H;
    }
}

void CrossLinkCommon::NCH_inception_step(MergeWeight merge) {
    _N_agg_inception_total = 0.0;
    _C_tot_inception_total = 0.0;
    _H_tot_inception_total = 0.0;
    if (n_PAHs <= 0) return;
    const double rho = GasView(this).rho();
    InceptionTotals tot;
    for (int i = 0; i < n_PAHs; ++i) {
        if (rho == 0.0) bind::raise(PyExc_ZeroDivisionError, "float division");
        const double n_C = PAH_n_C_at(i);
        const double n_H = PAH_n_H_at(i);
        const double w = at(w_dimer, i);
        // The factor 2.0 counts the two precursor molecules in each dimer.
        const double dC = phys::incepted_atoms(phys::plain_div, 2.0, w, n_C, rho);
        const double dH = phys::incepted_atoms(phys::plain_div, 2.0, w, n_H, rho);
        at(_C_tot_inception_each, i) = dC;
        at(_H_tot_inception_each, i) = dH;
        const bool partial = partial_addition_on();
        // Without a merge entry, P goes unused and new_particles gets null.
        const double P = merge ? merge(this, i) : 0.0;
        const double dN = xlink::new_particles(partial, merge ? &P : nullptr, n_C, w, rho);
        at(_N_agg_inception_each, i) = dN;
        tot.add(dN, dC, dH);
        tot.store(*this);
    }
}

// ------------------------------------------------------------ the plain route

bool CrossLinkCommon::plain_route(bool exact, const CPAHGrowthBaseVTable* own_table, bool quadratic,
                                  const MergeRate* merge) {
    // Any false result sends the caller to the checked route.
    if (!plain_start(this, fused, exact, own_table)) return false;
    // With neither process on, there is nothing to prove.
    if (!fused.inception && !fused.adsorption) return true;
    const size_t n = fused.mass.size();
    // The length and density checks let fused_update index without bounds checks and divide by
    // rho.
    if (n == 0 || fused.rho == 0.0 || !all_sized(n, c_PAH_radical) ||
        !process_arrays_sized(*this, n, fused.inception, fused.adsorption, w_dimer))
        return false;
    const double T = fused.T;
    // An R*T of zero is refused as a divisor.
    if (constants.R_const * T == 0.0) return false;
    // H2 and H must be in the gas wrapper's index cache and inside X, so their concentrations can
    // be read plainly.
    if (!fused.plain_C() || !h_ids.find(fused.gas, {n_H2, n_H}) || !fused.in_X(h_ids[0]) || !fused.in_X(h_ids[1]))
        return false;
    // Merging applies only when inception runs; C2H2 then needs the same proof as H2 and H.
    fused.merging = merge && fused.inception;
    if (fused.merging && (!c2h2_id.find(fused.gas, {merge->C2H2}) || !fused.in_X(c2h2_id[0]))) return false;
    // The temperature factors are computed once here and reused by Plain::temps.
    fused.t = phys::radical_T(phys::plain_div, T, k_r1_prefactor, k_f2_prefactor);
    // Scratch arrays are resized only when n changes, so repeated calls reuse their storage.
    if (fused.k_f3.size() != n) fused.k_f3.resize(n);
    if (fused.k_f_soot.size() != n) fused.k_f_soot.resize(n);
    if (fused.merging && fused.dimer.size() != n) fused.dimer.resize(n);
    // The collision coefficients as the entries give them; a value that would
    // raise leaves the plain route.
    if (!bind::quietly([&] {
            const double lam = fused.lam;
            const CSootWrapper* sw = fused.sw;
            const double a = phys::cont_diffusion(fdiv, T, fused.mu);
            const double agg = fdiv(phys::slip_correction(fdiv, [sw](double y) { return slip_exp(sw, y); }, lam, d_m), d_g);
            const double inv_agg = fdiv(1.0, m_agg);
            for (size_t i = 0; i < n; ++i) {
                const double m = fused.mass[i], d_i = fused.diam[i];
                fused.k_f3[i] = xlink::k_f3_of(T, phys::reduced(m, m), d_i, k_f3_prefactor);
                // The quadratic form needs 2·k_f3 as a divisor, so a zero leaves the plain route.
                if (quadratic && 2.0 * fused.k_f3[i] == 0.0) return false;
                const double fm = phys::beta_fm(phys::pow_root, T, d_i, d_g, fdiv(1.0, m) + inv_agg);
                const double C_S = phys::slip_correction(fdiv, phys::exp_of, lam, d_i);
                const double cont = phys::beta_cont(fdiv, a, C_S, d_i, agg, d_g);
                fused.k_f_soot[i] = phys::harmonic_blend(fdiv, constants.Av_const, fm, cont);
                // The dimer's geometry is kept for the merge sum in fused_update.
                if (fused.merging) fused.dimer[i] = xlink::dimer_geometry<xlink::PlainDiv>(d_i, m);
            }
            return true;
        }))
        return false;
    // The concentrations of H2 and H are read once per update.
    fused.C_H2 = fused.C_of(h_ids[0]);
    fused.C_H = fused.C_of(h_ids[1]);
    if (fused.merging) {
        // The rate constant times the C2H2 concentration clamped at zero, so a negative
        // concentration contributes nothing.
        fused.merge_r = xlink::k_PAH_C2H2_of<xlink::PlainDiv>(T, merge->n, merge->A, merge->E) *
                        pymax(fused.C_of(c2h2_id[0]), 0.0);
        if (merge_P.size() != n) merge_P.resize(n);
    }
    return true;
}

// Runs only after plain_route returned true; a false result here means a merge sum was zero.
template <bool quadratic, bool merge>
bool CrossLinkCommon::fused_update() {
    const size_t n = fused.mass.size();
    const CSootWrapper* sw = fused.sw;
    const double *n_C = sw->PAH_n_C.data(), *n_H = sw->PAH_n_H.data();
    double* c_out = c_PAH_radical.data();
    // Plain borrows the step's arrays; c_out is both where radicals are written and where the
    // later loops read them.
    const Plain a{fused.gas,      sw->PAH_indices.data(), n_C,     c_out,      fused.k_f3.data(), fused.k_f_soot.data(),
                  k_f1_prefactor, k_f4_prefactor,         c_soot_agg, fused.t,  fused.T,           fused.C_H2,
                  fused.C_H};
    const double merge_r = fused.merge_r;

    // Radicals, and where dimers merge their share.
    double* P_out = merge_P.data();
    // Radicals come first because the dimer and adsorption formulas read them through a.radical.
    for (size_t i = 0; i < n; ++i) {
        const double c = xlink::radical_of<quadratic>(a, i);
        c_out[i] = c;
        if constexpr (merge) {
            double p;
            const double sum = xlink::merge_sum(merge_r, xlink::beta_fm_dimer_of(fused.dimer[i], a.T_), c,
                                                a.k_f_soot_[i], a.c_agg(), p);
            // A zero sum cannot divide. Radicals written so far stay, and the rest of the step is
            // left to the caller.
            if (sum == 0.0) return false;
            P_out[i] = xlink::merge_share<xlink::PlainDiv>(p, sum);
        }
    }

    // Dimers and what they bring.
    const double rho = fused.rho;
    if (fused.inception) {
        const bool partial = fused.partial();
        double *wd = w_dimer.data(), *C_each = _C_tot_inception_each.data(), *H_each = _H_tot_inception_each.data();
        double* N_each = _N_agg_inception_each.data();
        InceptionTotals tot;
        for (size_t i = 0; i < n; ++i) {
            const double w = xlink::w_dimer_of<quadratic>(a, i);
            wd[i] = w;
            const double dC = phys::incepted_atoms(phys::plain_div, 2.0, w, n_C[i], rho);
            const double dH = phys::incepted_atoms(phys::plain_div, 2.0, w, n_H[i], rho);
            C_each[i] = dC;
            H_each[i] = dH;
            // merge selects at compile time whether each precursor's merge share goes in.
            const double dN = xlink::new_particles(partial, merge ? &P_out[i] : nullptr, n_C[i], w, rho);
            N_each[i] = dN;
            tot.add(dN, dC, dH);
        }
        // Totals are stored once after the loop, not after each precursor as in the checked step.
        tot.store(*this);
    }

    // Adsorption and the carbon and hydrogen it brings.
    if (fused.adsorption) {
        double *rate = _PAH_adsorption_rate.data(), *C_each = _C_tot_PAH_each.data(), *H_each = _H_tot_PAH_each.data();
        AdsorbedCH tot;
        for (size_t i = 0; i < n; ++i) {
            const double r = xlink::adsorption_of(a, i);
            rate[i] = r;
            // The per-precursor carbon and hydrogen go straight into their arrays while tot sums
            // them.
            tot.add(n_C[i], n_H[i], r, rho, C_each[i], H_each[i]);
        }
        _C_tot_PAH_total = tot.C;
        _H_tot_PAH_total = tot.H;
    }
    return true;
}

// Three forms are built: linear without merge, and quadratic with and without merge.
template bool CrossLinkCommon::fused_update<false, false>();
template bool CrossLinkCommon::fused_update<true, false>();
template bool CrossLinkCommon::fused_update<true, true>();

// ------------------------------------------------------------------ scrubbing

void CrossLinkCommon::scrub_inception(bind::DoubleBuf& w) { scrub_checked<InceptionRow>(this, w); }
void CrossLinkCommon::scrub_PAH(bind::DoubleBuf& w) { scrub_checked<AdsorptionRow>(this, w); }

// The two scrub entries (_update_w_scrub_inception, _update_w_scrub_PAH) on a plain array where the wrappers can be read in place, the
// indices of H2 and H are known to the gas wrapper's cache and every write lands
// inside the array.
bool CrossLinkCommon::plain_scrub(const bind::F64Span& w) {
    // No precursors means nothing to scrub, and the plain route counts as done.
    if (n_PAHs <= 0) return true;
    const size_t n = (size_t)n_PAHs;
    const CSootWrapper* sw = soot_wrapper.o;
    // Without a soot wrapper or its gas wrapper, the checked route handles the scrub.
    CSootGas* g = sw ? sw->gas() : nullptr;
    if (!g || !all_sized(n, w_dimer, _PAH_adsorption_rate, sw->PAH_indices) ||
        !h_ids.find(g, {InceptionRow::species(), AdsorptionRow::species()}))
        return false;
    double *w_H2 = w.slot(h_ids[0]), *w_H = w.slot(h_ids[1]);
    // A null slot means the index falls outside w, so the checked route handles it.
    if (!w_H2 || !w_H) return false;
    // The two passes add into each precursor's own entry and into the shared H2 or H entry.
    return precursor_passes(
        w, sw->PAH_indices.data(), n, [&](double& e, size_t i) { scrub_plain<InceptionRow>(this, i, e, *w_H2); },
        [&](double& e, size_t i) { scrub_plain<AdsorptionRow>(this, i, e, *w_H); });
}

// ------------------------------------------------------------------ CCrossLink

const CCrossLinkVTable CCrossLink::vtable = [] {
    // Starts from the shared table and then sets the radical entry to the linear form.
    auto t = crosslink_table<CCrossLink, CCrossLinkVTable>();
    t.PAH_radical = bind::entry_as<CCrossLink, &CrossLinkCommon::PAH_radical_linear, "PAH_radical">();
    return t;
}();
// Registers the plain scrub for this class when the module loads.
[[maybe_unused]] const bool plain_scrub_added = add_plain_scrub<CCrossLink>();

void CCrossLink::init_impl(PyObject* w) {
    CPAHGrowthBase::init_impl(w);
    // Resetting after the base init starts every prefactor at 1.0.
    _reset();
}

void CCrossLink::_reset_impl() {
    // This class's prefactors are reset before the base class's own reset runs.
    reset_prefactors();
    CPAHGrowthBase::_reset_impl();
}
void CCrossLink::create_PAH_dimer_impl() { create_radicals(); }
void CCrossLink::update_PAH_radical_impl() { radical_step(vt()->PAH_radical); }
void CCrossLink::update_w_dimer_impl() { w_dimer_step<false>(); }
void CCrossLink::update_PAH_adsorption_rate_impl() { adsorption_rate_step(); }
void CCrossLink::_update_CH_tot_PAH_impl() { CH_tot_PAH_step(); }
// No merge entry, so no share of the new particles is applied.
void CCrossLink::_update_NCH_inception_impl() { NCH_inception_step(nullptr); }

void CCrossLink::update_impl() { crosslink_update(*this); }

namespace {

using Self = CCrossLink;
const bind::Field fields[] = {CROSSLINK_ROWS};
BIND_DERIVED_METHOD_TABLES(CROSSLINK_METHODS, CROSSLINK_REDEFINES)

}  // namespace

bind::ClassSpec& CCrossLink::spec() {
    static bind::ClassSpec s = bind::define<CCrossLink>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .init = bind::Init<&CCrossLink::init_impl, "soot_wrapper">::init,
        .vtable = &vtable,
        .vtable_size = sizeof vtable,
        .checksums = {0x4b2ac8c, 0xbd390fa, 0xf79d914},
    });
    return s;
}

}  // namespace pyrandel
