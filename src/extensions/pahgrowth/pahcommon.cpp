/*
 * Implements the helpers shared by the dimer-coalescence and cross-linking models. It reads the
 * precursor atom counts either through an overriding Python accessor or straight from the soot
 * wrapper, and refuses precursor lists whose count lists are shorter than the index list. It fills
 * a step's precursor masses and diameters when no Python code can intervene, and it computes (1/v
 * + 1/V_agg) ** 0.5 with either C doubles or the interpreter's numbers. StepGeometry::fill keeps
 * each precursor's geometry row from one step to the next, recomputes only rows whose inputs
 * changed, and bumps `version` on every rewrite.
 */
#include "pahcommon.hpp"

#include <algorithm>

#include "../../physics/constants.hpp"

namespace pyrandel {

using bind::Ref;

namespace {

// True when either count accessor is not the class's own body, so the counts must be fetched by
// calling the accessor by name.
bool counts_by_name(CPAHGrowthBase* m) {
    return !bind::own_bodies<CPAHGrowthBase>(m, CPAHGrowthBase::MID_PAH_n_C, CPAHGrowthBase::MID_PAH_n_H);
}

// Indexes through the interpreter's item protocol, so any sequence an override returns works, then
// converts the element to a double.
double item(const Ref& seq, int i) {
    Ref key = bind::py(i);
    Ref v = Ref::steal(PyObject_GetItem(seq.get(), key.get()));
    return bind::as_double(v.get());
}

}  // namespace

// Each accessor is called once here, which means one Python call per step instead of one per
// precursor. When neither is overridden, nC_ and nH_ stay empty.
Counts::Counts(CPAHGrowthBase* m) : m_(m) {
    if (counts_by_name(m)) {
        nC_ = m->PAH_n_C();
        nH_ = m->PAH_n_H();
    }
}

// An empty Ref selects the wrapper's bounds-checked list entry.
double Counts::C(int i) const { return nC_ ? item(nC_, i) : m_->PAH_n_C_at(i); }
double Counts::H(int i) const { return nH_ ? item(nH_, i) : m_->PAH_n_H_at(i); }

// Only count lists shorter than the index list are refused, since each index needs one carbon and
// one hydrogen count. Example: 3 indices, 3 carbon counts and 2 hydrogen counts raise IndexError.
void check_precursor_lists(const CSootWrapper* sw) {
    const size_t n = sw->PAH_indices.size();
    if (sw->PAH_n_C.size() < n || sw->PAH_n_H.size() < n)
        bind::raisef(PyExc_IndexError,
                     "precursor lists of unequal length: %zu indices, %zu carbon counts, %zu hydrogen counts", n,
                     sw->PAH_n_C.size(), sw->PAH_n_H.size());
}

// Clears `on` and X_holds_PAHs first, so any early false leaves both cleared and the step goes
// through the table entries.
bool StepGeometry::fill(const CPAHGrowthBase* m, bool exact) {
    on = false;
    X_holds_PAHs = false;
    if (!exact || !m->soot_wrapper) return false;
    const CSootWrapper* sw = m->soot_wrapper.o;
    CSootGas* g = sw->gas();
    if (!g || !bind::own_bodies<CSootGas, bind::Kin::exact>(g) || !PyBool_Check(sw->partial_particle_addition.get()) ||
        !PyFloat_CheckExact(g->_mu.get()) || !PyFloat_CheckExact(g->_lambda_gas.get()) ||
        !PyFloat_CheckExact(g->_rho.get()))
        return false;
    // A negative n_PAHs counts as zero precursors.
    const size_t n = (size_t)std::max(m->n_PAHs, 0);
    if (sw->PAH_indices.size() < n || sw->PAH_n_C.size() < n || sw->PAH_n_H.size() < n) return false;
    T = g->_T;
    mu = PyFloat_AS_DOUBLE(g->_mu.get());
    lam = PyFloat_AS_DOUBLE(g->_lambda_gas.get());
    rho = PyFloat_AS_DOUBLE(g->_rho.get());
    // A size change drops every kept row, so each row is recomputed in the loop below.
    if (kept.size() != n || mass.size() != n || diam.size() != n) [[unlikely]] {
        kept.assign(n, KeptPAHGeometry{});
        ++version;
        mass.assign(n, 0.0);
        diam.assign(n, 0.0);
    }
    const int* idx = sw->PAH_indices.data();
    const double *n_C = sw->PAH_n_C.data(), *n_H = sw->PAH_n_H.data(), *MWs = g->_MWs.data();
    const size_t n_MW = g->_MWs.size(), X_size = g->_X.size();
    bool in_X = true;
    for (size_t i = 0; i < n; ++i) {
        const int s = idx[i];
        // An index outside the molar masses ends the plain route. One outside the mole fractions
        // only clears X_holds_PAHs.
        if (s < 0 || (size_t)s >= n_MW) return false;
        in_X = in_X && (size_t)s < X_size;
        const double c = n_C[i], h = n_H[i];
        const double MW = MWs[s];
        KeptPAHGeometry& row = kept[i];
        const PAHGeometryInputs in{s, MW, c, h};
        // A kept row had a non-zero c + h, and mass and diam hold its values.
        if (!row.holds(in)) [[unlikely]] {
            // Zero atoms would divide by zero in the density, so the table entries take over and
            // report it instead.
            if (c + h == 0.0) return false;
            // Mass is the molar mass over Avogadro's number. Diameter is that of a sphere of
            // volume mass / density.
            const double mi = MW / constants.Av_const;
            const double rho_PAH = phys::PAH_density(phys::plain_div, c, h);
            row.keep(in, PAHGeometry{mi, phys::sphere_diameter(phys::plain_div, mi / rho_PAH)});
            ++version;
            mass[i] = row.value().m;
            diam[i] = row.value().d;
        }
    }
    // Reached only after every row succeeded.
    X_holds_PAHs = in_X;
    n_X = X_size;
    this->sw = sw;
    gas = g;
    return true;
}

double inverse_volume_root(const CPAHGrowthBase* m, PyObject* V_agg, double inv_v) {
    // An unset V_agg is reported as a missing attribute.
    if (V_agg == Py_None)
        bind::raisef(PyExc_AttributeError, "'%.100s' object has no attribute 'V_agg'", Py_TYPE(m)->tp_name);
    // An exact float uses C doubles. Any other object goes through the interpreter's division,
    // addition and power. Example: inv_v = 4 and V_agg = 0.2 give (4 + 5) ** 0.5 = 3.
    if (PyFloat_CheckExact(V_agg)) {
        const double inv_V = bind::pydiv(1.0, PyFloat_AS_DOUBLE(V_agg));
        // A negative sum would make ** 0.5 complex, so the same TypeError is raised here.
        if (inv_v + inv_V < 0.0) bind::raise(PyExc_TypeError, "must be real number, not complex");
        return volume_root(inv_v, inv_V);
    }
    Ref one = bind::py(1.0), half = bind::py(0.5), a = bind::py(inv_v);
    Ref q = Ref::steal(PyNumber_TrueDivide(one.get(), V_agg));
    Ref s = Ref::steal(PyNumber_Add(a.get(), q.get()));
    Ref r = Ref::steal(PyNumber_Power(s.get(), half.get(), Py_None));
    return bind::as_double(r.get());
}

}  // namespace pyrandel
