/*
 * Implements the base of the modular PAH-growth models: the shared table of geometry and kernel
 * entries, default bodies that raise until a model supplies scrubbing and update, accessors that
 * read the soot wrapper's precursor lists and switches afresh on every call, storage of the
 * particle model's soot variables, and the Python binding. Geometry builds up from the gas molar
 * mass. PAH_mass gives the molecule mass, PAH_volume divides it by a density from the atom counts,
 * and PAH_diameter takes the sphere diameter of that volume. The reduced values and the kernel
 * combine these results. Each of these steps calls the others through vtab, so a derived model's
 * entries take part.
 */
#include "pahgrowthbase.hpp"

#include <iterator>

#include "../../physics/constants.hpp"
#include "../gas/sootgas.hpp"
#include "../sootwrapper/sootwrapper.hpp"

namespace pyrandel {

using bind::Ref;

BIND_TYPE_OBJECT(CPAHGrowthBase)

namespace {

// Density of a PAH molecule from its composition, kg/m3, with the interpreter's
// arithmetic on whatever `PAH_n_C()[i]` and `PAH_n_H()[i]` returned.
double PAH_density(PyObject* n_C, PyObject* n_H) {
    // Exact floats take the C formula with Python's division rule. Any other number type goes
    // through the interpreter: (MW_C·n_C + MW_H·n_H)·f / (n_C + n_H), in that order of operations.
    if (PyFloat_CheckExact(n_C) && PyFloat_CheckExact(n_H)) {
        const double c = PyFloat_AS_DOUBLE(n_C), h = PyFloat_AS_DOUBLE(n_H);
        return phys::PAH_density(bind::pydiv, c, h);
    }
    Ref mc = bind::py(constants.MW_carbon_const), mh = bind::py(constants.MW_hydrogen_const), f = bind::py(phys::PAH_atoms_per_m3);
    Ref a = Ref::steal(PyNumber_Multiply(mc.get(), n_C));
    Ref b = Ref::steal(PyNumber_Multiply(mh.get(), n_H));
    Ref s = Ref::steal(PyNumber_Add(a.get(), b.get()));
    Ref p = Ref::steal(PyNumber_Multiply(s.get(), f.get()));
    Ref n = Ref::steal(PyNumber_Add(n_C, n_H));
    Ref q = Ref::steal(PyNumber_TrueDivide(p.get(), n.get()));
    return bind::as_double(q.get());
}

// `self.<name>()[i]`, the list accessor called by name.
Ref item_of_call(CPAHGrowthBase* self, int mid, int i) {
    // The accessor is called anew for every item, so an override runs once per lookup. Its result
    // is indexed with the item protocol.
    Ref l = bind::call_method((PyObject*)self, CPAHGrowthBase::spec().method_names[(size_t)mid]);
    Ref key = bind::py(i);
    return Ref::steal(PyObject_GetItem(l.get(), key.get()));
}

template <class V>
auto list_at(const V& v, long i) -> typename V::value_type {
    // The index rule of a list: negative positions count from the end.
    long n = (long)v.size();
    // Example: with n = 3, i = -1 gives j = 2, while i = 3 or i = -4 raises IndexError.
    long j = i < 0 ? i + n : i;
    if (j < 0 || j >= n) bind::raise(PyExc_IndexError, "list index out of range");
    return v[(size_t)j];
}

}  // namespace

// Entries sit at the field positions of CPAHGrowthBaseVTable. The three scrub entries point at
// bodies that raise, so a model that keeps them fails on its first scrub.
const CPAHGrowthBaseVTable CPAHGrowthBase::vtable = {
    .PAH_mass = bind::entry<&CPAHGrowthBase::PAH_mass_impl, "PAH_mass">(),
    .PAH_volume = bind::entry<&CPAHGrowthBase::PAH_volume_impl, "PAH_volume">(),
    .volume_from_mass = bind::entry<&CPAHGrowthBase::volume_from_mass_impl, "volume_from_mass">(),
    .PAH_diameter = bind::entry<&CPAHGrowthBase::PAH_diameter_impl, "PAH_diameter">(),
    .diameter_from_mass = bind::entry<&CPAHGrowthBase::diameter_from_mass_impl, "diameter_from_mass">(),
    .reduced_m = bind::entry<&CPAHGrowthBase::reduced_m_impl, "reduced_m">(),
    .reduced_d = bind::entry<&CPAHGrowthBase::reduced_d_impl, "reduced_d">(),
    .beta_fm_soot_PAH_by_mass =
        bind::entry<&CPAHGrowthBase::beta_fm_soot_PAH_by_mass_impl, "beta_fm_soot_PAH_by_mass">(),
    ._update_w_scrub_inception =
        bind::entry<&CPAHGrowthBase::no_update_w_scrub_inception_impl, "_update_w_scrub_inception">(),
    ._update_w_scrub_PAH = bind::entry<&CPAHGrowthBase::no_update_w_scrub_PAH_impl, "_update_w_scrub_PAH">(),
    .update_w_scrub = bind::entry<&CPAHGrowthBase::no_update_w_scrub_impl, "update_w_scrub">(),
};

// Placeholders: each raises until a model's table supplies its own scrub body.
void CPAHGrowthBase::no_update_w_scrub_inception_impl(bind::DoubleBuf&) {
    bind::raise(PyExc_Exception, "_update_w_scrub_inception() method is not initialized!");
}
void CPAHGrowthBase::no_update_w_scrub_PAH_impl(bind::DoubleBuf&) {
    bind::raise(PyExc_Exception, "_update_w_scrub_PAH() method is not initialized!");
}
void CPAHGrowthBase::no_update_w_scrub_impl(bind::DoubleBuf&) {
    bind::raise(PyExc_Exception, "update_w_scrub() method is not initialized!");
}

// Both calls go through vtab, so the model's own inception and adsorption scrubs run, in that
// order, on the same buffer.
void pah_growth_update_w_scrub(CPAHGrowthBase* self, bind::DoubleBuf& w_scrub) {
    self->vtab->_update_w_scrub_inception(self, w_scrub);
    self->vtab->_update_w_scrub_PAH(self, w_scrub);
}

// A function-local static is constructed on first use, so a class source that adds its row during
// static initialization finds it ready whatever the order of translation units.
PlainScrubs& pah_plain_scrubs() {
    static PlainScrubs rows;  // filled before start-up by the classes' sources
    return rows;
}

// ------------------------------------------------------------------ helpers

Ref CPAHGrowthBase::wrapper_ref(const char* attr) const { return held_wrapper(soot_wrapper, attr); }

Ref CPAHGrowthBase::gas_ref(const Ref& w) { return as_wrapper(w)->held_gas("soot_gas"); }

// The wrapper is fetched and held on every call, since a Python call may have replaced
// soot_wrapper since the last read. bind::at bounds-checks i.
int CPAHGrowthBase::PAH_index_at(int i) const {
    Ref w = held_wrapper(soot_wrapper, "PAH_indices");
    return bind::at(as_wrapper(w)->PAH_indices, i);
}
double CPAHGrowthBase::PAH_n_C_at(int i) const {
    Ref w = held_wrapper(soot_wrapper, "PAH_n_C");
    return bind::at(as_wrapper(w)->PAH_n_C, i);
}
double CPAHGrowthBase::PAH_n_H_at(int i) const {
    Ref w = held_wrapper(soot_wrapper, "PAH_n_H");
    return bind::at(as_wrapper(w)->PAH_n_H, i);
}

// The switch may be any object, and its truth value decides the result.
bool CPAHGrowthBase::partial_addition_on() {
    Ref p = partial_particle_addition();
    return bind::as_bool(p.get());
}

void CPAHGrowthBase::scrub_add(bind::DoubleBuf& w, Py_ssize_t i, double delta) {
    w.at_none_empty(i) += delta;
}

// ----------------------------------------------------------- construction

void CPAHGrowthBase::init_impl(PyObject* w) {
    soot_wrapper = bind::Typed<CSootWrapper>::from(w);
}

// Only the step totals are zeroed. The per-precursor and per-channel lists keep their entries.
void CPAHGrowthBase::_reset_impl() {
    _N_agg_inception_total = 0.0;
    _C_tot_inception_total = 0.0;
    _H_tot_inception_total = 0.0;
    _C_tot_PAH_total = 0.0;
    _H_tot_PAH_total = 0.0;
}

// -------------------------------------------------------------- accessors

Ref CPAHGrowthBase::PAH_indices_impl() {
    Ref w = held_wrapper(soot_wrapper, "PAH_indices");
    return bind::list_of(as_wrapper(w)->PAH_indices);
}
Ref CPAHGrowthBase::PAH_n_C_impl() {
    Ref w = held_wrapper(soot_wrapper, "PAH_n_C");
    return bind::list_of(as_wrapper(w)->PAH_n_C);
}
Ref CPAHGrowthBase::PAH_n_H_impl() {
    Ref w = held_wrapper(soot_wrapper, "PAH_n_H");
    return bind::list_of(as_wrapper(w)->PAH_n_H);
}

void CPAHGrowthBase::update_soot_vars_impl(PyObject* d_p_, PyObject* d_m_, PyObject* d_g_, PyObject* A_tot_,
                                           PyObject* m_agg_, PyObject* V_agg_, PyObject* soot_MW_,
                                           PyObject* c_soot_agg_, PyObject* c_soot_pri_, PyObject* m_p_) {
    // Stored one by one: a failed conversion leaves the earlier values stored.
    d_p = bind::as_double(d_p_);
    d_m = bind::as_double(d_m_);
    d_g = bind::as_double(d_g_);
    A_tot = bind::as_double(A_tot_);
    m_agg = bind::as_double(m_agg_);
    // The object itself is kept rather than a double, so inverse_volume_root can use interpreter
    // arithmetic on a non-float V_agg.
    V_agg = Ref::borrow(V_agg_);
    soot_MW = bind::as_double(soot_MW_);
    c_soot_agg = bind::as_double(c_soot_agg_);
    c_soot_pri = bind::as_double(c_soot_pri_);
    m_p = bind::as_double(m_p_);
}

void CPAHGrowthBase::store_soot_vars(double d_p_, double d_m_, double d_g_, double A_tot_, double m_agg_,
                                     double V_agg_, double soot_MW_, double c_soot_agg_, double c_soot_pri_,
                                     double m_p_) {
    Ref v = bind::float_for(V_agg.get(), V_agg_);  // none: V_agg took the value in place
    d_p = d_p_;
    d_m = d_m_;
    d_g = d_g_;
    A_tot = A_tot_;
    m_agg = m_agg_;
    // Replaced only when float_for made a new object. Otherwise the existing V_agg already holds
    // the value.
    if (v) V_agg = std::move(v);
    soot_MW = soot_MW_;
    c_soot_agg = c_soot_agg_;
    c_soot_pri = c_soot_pri_;
    m_p = m_p_;
}

// Raises until a model supplies its own update.
void CPAHGrowthBase::update_impl() { bind::raise(PyExc_Exception, "update() method is not initialized!"); }

// The _each accessors bounds-check their index. The totals return what the last update stored.
double CPAHGrowthBase::N_agg_inception_each_impl(bind::SizeT i) { return bind::at(_N_agg_inception_each, i); }
double CPAHGrowthBase::C_tot_inception_each_impl(bind::SizeT i) { return bind::at(_C_tot_inception_each, i); }
double CPAHGrowthBase::H_tot_inception_each_impl(bind::SizeT i) { return bind::at(_H_tot_inception_each, i); }
Ref CPAHGrowthBase::N_agg_inception_all_impl() { return bind::list_of(_N_agg_inception_each); }
Ref CPAHGrowthBase::C_tot_inception_all_impl() { return bind::list_of(_C_tot_inception_each); }
Ref CPAHGrowthBase::H_tot_inception_all_impl() { return bind::list_of(_H_tot_inception_each); }
double CPAHGrowthBase::N_agg_inception_total_impl() { return _N_agg_inception_total; }
double CPAHGrowthBase::C_tot_inception_total_impl() { return _C_tot_inception_total; }
double CPAHGrowthBase::H_tot_inception_total_impl() { return _H_tot_inception_total; }
double CPAHGrowthBase::C_tot_PAH_each_impl(int i) { return bind::at(_C_tot_PAH_each, i); }
double CPAHGrowthBase::H_tot_PAH_each_impl(int i) { return bind::at(_H_tot_PAH_each, i); }
Ref CPAHGrowthBase::C_tot_PAH_all_impl() { return bind::list_of(_C_tot_PAH_each); }
Ref CPAHGrowthBase::H_tot_PAH_all_impl() { return bind::list_of(_H_tot_PAH_each); }
double CPAHGrowthBase::C_tot_PAH_total_impl() { return _C_tot_PAH_total; }
double CPAHGrowthBase::H_tot_PAH_total_impl() { return _H_tot_PAH_total; }

bool CPAHGrowthBase::inception_enabled_impl() {
    Ref w = held_wrapper(soot_wrapper, "inception_enabled");
    return as_wrapper(w)->inception_enabled;
}
bool CPAHGrowthBase::PAH_adsorption_enabled_impl() {
    Ref w = held_wrapper(soot_wrapper, "PAH_adsorption_enabled");
    return as_wrapper(w)->PAH_adsorption_enabled;
}
Ref CPAHGrowthBase::partial_particle_addition_impl() {
    Ref w = held_wrapper(soot_wrapper, "partial_particle_addition");
    return Ref::borrow(as_wrapper(w)->partial_particle_addition);
}

Ref CPAHGrowthBase::get_soot_gas() {
    Ref w = held_wrapper(soot_wrapper, "soot_gas");
    return as_wrapper(w)->gas_object();
}

// ------------------------------------------------------ molecule geometry

double CPAHGrowthBase::PAH_mass_impl(int i) {
    Ref w = held_wrapper(soot_wrapper, "PAH_indices");
    const int idx = bind::at(as_wrapper(w)->PAH_indices, i);
    Ref g = gas_ref(w);
    return as_gas(g)->vtab->MW_c(as_gas(g), idx) / constants.Av_const;
}

double CPAHGrowthBase::PAH_volume_impl(int i) {
    // Called through vtab so that an overriding PAH_mass is used.
    const double m = vtab->PAH_mass(this, i);
    double rho_PAH;
    // When neither count accessor is overridden, the wrapper's lists are read with list indexing.
    // Otherwise the accessors are called by name and the interpreter's arithmetic runs on whatever
    // they return.
    if (bind::own_bodies<CPAHGrowthBase>(this, MID_PAH_n_C, MID_PAH_n_H)) {
        Ref w = held_wrapper(soot_wrapper, "PAH_n_C");
        const double c = list_at(as_wrapper(w)->PAH_n_C, i);
        const double h = list_at(as_wrapper(w)->PAH_n_H, i);
        rho_PAH = phys::PAH_density(bind::pydiv, c, h);
    } else {
        Ref c = item_of_call(this, MID_PAH_n_C, i);
        Ref h = item_of_call(this, MID_PAH_n_H, i);
        rho_PAH = PAH_density(c.get(), h.get());
    }
    return m / rho_PAH;
}

double CPAHGrowthBase::PAH_diameter_impl(int i) {
    // The volume comes through vtab, so an overriding PAH_volume changes the diameter.
    return phys::sphere_diameter(phys::plain_div, vtab->PAH_volume(this, i));
}

double CPAHGrowthBase::diameter_from_mass_impl(double m) {
    return phys::sphere_diameter(phys::plain_div, vtab->volume_from_mass(this, m));
}

double CPAHGrowthBase::reduced_m_impl(int i, int j) {
    // Both masses come through vtab, so an override of PAH_mass applies to each precursor of the
    // pair.
    const double m_i = vtab->PAH_mass(this, i), m_j = vtab->PAH_mass(this, j);
    return phys::reduced(m_i, m_j);
}

double CPAHGrowthBase::reduced_d_impl(int i, int j) {
    const double d_i = vtab->PAH_diameter(this, i), d_j = vtab->PAH_diameter(this, j);
    // Example: d_i = d_j = 1 nm gives 2·1·1/(1 + 1) = 1 nm. d_i = 1 nm and d_j = 3 nm give 6/4 =
    // 1.5 nm.
    return reduced_d_of(bind::fdiv, d_i, d_j);
}

// The free-molecular kernel between the aggregate and a molecule of mass m. It takes the gas
// temperature from the wrapper's gas, the molecule's diameter from diameter_from_mass, and d_g and
// the term 1/m + 1/m_agg from the soot variables last stored by update_soot_vars.
double CPAHGrowthBase::beta_fm_soot_PAH_by_mass_impl(double m) {
    Ref w = wrapper_ref();
    Ref g = gas_ref(w);
    const double T = as_gas(g)->vtab->T_c(as_gas(g));
    const double d = vtab->diameter_from_mass(this, m);
    return phys::beta_fm(phys::sqrt_of, T, d, d_g, bind::fdiv(1.0, m) + bind::fdiv(1.0, m_agg));
}

// ------------------------------------------------------------------ tables

namespace {

using Self = CPAHGrowthBase;
const bind::Field fields[] = {PAHBASE_FIELDS(BIND_ROW)};
BIND_METHOD_TABLES(PAHBASE_METHODS)

PyGetSetDef props[] = {
    bind::prop<&CPAHGrowthBase::get_soot_gas, "soot_gas">(),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// The hint is built from the soot wrapper and the error type by w_scrub_hint. The method name is
// not used.
std::string CPAHGrowthBase::error_hint(const CPAHGrowthBase& m, PyObject* type, std::string_view) {
    return w_scrub_hint(m.soot_wrapper, type);
}

bind::ClassSpec& CPAHGrowthBase::spec() {
    // Built once on first call: the fields, the method tables, the soot_gas property, the
    // constructor that takes soot_wrapper, and the table above, sized for the binding.
    static bind::ClassSpec s = bind::define<CPAHGrowthBase>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .props = props,
        .init = bind::Init<&CPAHGrowthBase::init_impl, "soot_wrapper">::init,
        .vtable = &vtable,
        .vtable_size = sizeof vtable,
        .checksums = {0xd7e205d, 0x16d1117, 0xbbc23b3},
        .family = "modular",
    });
    return s;
}

}  // namespace pyrandel
