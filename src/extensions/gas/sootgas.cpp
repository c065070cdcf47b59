/*
 * Wraps a caller's gas object for the soot rate kernels. The update methods push a state into the
 * gas object and copy temperature, pressure, mole fractions, density and mean molar weight back
 * into fields, which the table entries then read without attribute lookups. Molar quantities are
 * rescaled by 1000 to mol: the mean molar weight and the partial molar energies are divided, and
 * the net production rates are multiplied. Species indices come from the dictionary given to
 * set_species_indices, with a small cache of exact-str lookups tied to that dictionary's stamp.
 * The entry C needs an update that filled _X, _rho and _mean_MW first.
 */
#include "sootgas.hpp"

#include <string>
#include <unordered_map>

#include "../../physics/constants.hpp"

namespace pyrandel {

using bind::Name;
using bind::Ref;

BIND_TYPE_OBJECT(CSootGas)

namespace {

// Attribute and method names built once at load and reused for every lookup on the gas object and
// on this wrapper.
Name n_set_unnormalized_mass_fractions("set_unnormalized_mass_fractions");
Name n_TP("TP");
Name n_TD("TD");
Name n_TPX("TPX");
Name n_T("T");
Name n_P("P");
Name n_X("X");
Name n_tolist("tolist");
Name n_density("density");
Name n_mean_molecular_weight("mean_molecular_weight");
Name n_viscosity("viscosity");
Name n_net_production_rates("net_production_rates");
Name n_Y("Y");
Name n_partial_molar_enthalpies("partial_molar_enthalpies");
Name n_partial_molar_int_energies("partial_molar_int_energies");
Name n_enthalpy_mass("enthalpy_mass");
Name n_int_energy_mass("int_energy_mass");
Name n_cv_mass("cv_mass");
Name n_cp_mass("cp_mass");
Name n_state("state");
Name n_mean_MW("mean_MW");
Name n_array("array");
Name n_species_names("species_names");

// One int object is made on the first call and kept for the life of the process; each caller gets
// its own counted reference to it rather than a new object.
Ref thousand() {
    static PyObject* k = PyLong_FromLong(1000);
    return Ref::borrow(k);
}

}  // namespace

// Each entry reports an exception as unraisable under its own name and returns 0.
const CSootGasVTable CSootGas::vtable = {
    .C = bind::entry<&CSootGas::C_impl, "C">(),
    .MW_c = bind::entry<&CSootGas::MW_c_impl, "MW_c">(),
    .calc_lambda_gas = bind::entry<&CSootGas::calc_lambda_gas_impl, "calc_lambda_gas">(),
    .lambda_gas_c = bind::entry<&CSootGas::lambda_gas_c_impl, "lambda_gas_c">(),
    .T_c = bind::entry<&CSootGas::T_c_impl, "T_c">(),
    .P_c = bind::entry<&CSootGas::P_c_impl, "P_c">(),
    .mu_c = bind::entry<&CSootGas::mu_c_impl, "mu_c">(),
    .rho_c = bind::entry<&CSootGas::rho_c_impl, "rho_c">(),
    .species_index = bind::entry<&CSootGas::species_index_impl, "species_index">(),
};

// A cache hit needs the same unchanged dictionary and the same name object. Anything else falls
// through to a real lookup, whose errors the table entry reports.
int CSootGas::species_index_impl(PyObject* name) {
    if (int i; index_cache_.find(_species_index_dict.get(), name, i)) return i;
    return species_index_lookup(name);
}

// The value found is converted to int and recorded, so the next call with the same name object is
// a cache hit.
int CSootGas::species_index_lookup(PyObject* name) {
    PyObject* dict = _species_index_dict.get();
    // Held: hashing or comparing the name may run code that replaces the dictionary.
    Ref d = Ref::borrow(dict);
    // PyObject_GetItem returns a new reference, so it is stolen rather than borrowed.
    Ref v = Ref::steal(PyObject_GetItem(d.get(), name));
    const int i = bind::as_int(v.get());
    index_cache_.remember(dict, name, v.get(), i);
    return i;
}

// ------------------------------------------------------ species index cache

void SpeciesIndexCache::remember(PyObject* dict, PyObject* name, PyObject* value, int i) {
    // Only where a lookup runs no code of the caller's: an exact str among exact
    // str keys, mapped to an exact int.
    bind::DictStamp now;
    // No stamp (not an exact dict), a str-subclass name or an int-subclass value is never cached,
    // since a later lookup of it could give a different answer.
    if (!bind::dict_stamp(dict, now) || !PyUnicode_CheckExact(name) || !PyLong_CheckExact(value)) return;
    // The key scan runs once per dictionary version: a new stamp drops all rows and rescans every
    // key.
    if (!str_keys_.holds(now)) {
        clear();
        bool str_keys = true;
        Py_ssize_t pos = 0;
        PyObject *key, *val;
        // PyDict_Next runs no Python code, so the dictionary cannot change during the scan.
        while (PyDict_Next(dict, &pos, &key, &val))
            if (!PyUnicode_CheckExact(key)) str_keys = false;
        str_keys_.keep(now, str_keys);
    }
    // A dictionary with any non-str key caches nothing. Once 24 of the 32 slots are used, new
    // names are dropped, so a probe in find always reaches an empty slot and ends.
    if (!str_keys_.value() || n_ == max_rows) return;
    unsigned s = slot_of(name);
    // Linear probing from the hashed slot, wrapping at slots; a name object already present keeps
    // its row.
    while (rows_[s].name) {
        if (rows_[s].name.get() == name) return;
        s = (s + 1) % slots;
    }
    // The row holds a reference to the name, so its address cannot be reused by another object
    // while it serves as the key.
    rows_[s] = Row{bind::Ref::borrow(name), i};
    ++n_;
}

// Releases every held name and forgets the stamp, so each find misses until remember rescans a
// dictionary.
void SpeciesIndexCache::clear() {
    for (Row& r : rows_) r = Row{};
    n_ = 0;
    str_keys_.forget();
}

// Only stores the gas object; nothing is read from it until an update.
void CSootGas::init_impl(PyObject* g) { cantera_gas.set(g); }

// --------------------------------------------------------- gas-object reads

void CSootGas::set_unnormalized(PyObject* UY) {
    // The mass fractions go to the gas object as given; the call's return value is released when
    // the Ref goes out of scope.
    Ref r = bind::call_method(gas().get(), n_set_unnormalized_mass_fractions, UY);
}

// `X.tolist()` into `_X`; NumPy's own array is read in place, with the same values.
static void read_X_list(PyObject* x, std::vector<double>& out) {
    // A float64 array is copied directly; any other object goes through tolist() and is iterated
    // into out.
    if (bind::read_float64_array(x, out)) return;
    Ref l = bind::call_method(x, n_tolist);
    bind::fill_from_iterable(out, l.get());
}

void CSootGas::read_X_from_gas() {
    Ref x = bind::getattr(gas().get(), n_X);
    read_X_list(x.get(), _X);
}

// _rho keeps the gas's own density object, not a double, so later reads see its exact type.
void CSootGas::read_rho_from_gas() { _rho = bind::getattr(gas().get(), n_density); }

// Converts per-kmol to per-mol: 28.97 becomes 0.02897.
void CSootGas::read_mean_MW_from_gas() {
    Ref m = bind::getattr(gas().get(), n_mean_molecular_weight);
    // A float over the int 1000: the interpreter's float division, done here.
    if (PyFloat_CheckExact(m.get())) {
        _mean_MW = PyFloat_AS_DOUBLE(m.get()) / 1000.0;
        return;
    }
    // Any other type, such as an int or a NumPy scalar, uses that object's own true division by
    // 1000 before conversion.
    Ref q = Ref::steal(PyNumber_TrueDivide(m.get(), thousand().get()));
    _mean_MW = bind::as_double(q.get());
}

// ------------------------------------------------------------ state updates

void CSootGas::update_thermo_TPUY_impl(double T, double P, bind::NDArray UY) {
    // Mass fractions go in before T and P, so the TP setter sees the new composition. T and P are
    // then cached as given, and X, density and mean molar weight are read back from the gas.
    set_unnormalized(UY.o);
    Ref tp = bind::tuple_of({bind::py(T).get(), bind::py(P).get()});
    bind::setattr(gas().get(), n_TP, tp.get());
    _T = T;
    _P = P;
    read_X_from_gas();
    read_rho_from_gas();
    read_mean_MW_from_gas();
}

// Density comes from the argument, but pressure is read back from the gas after T and D are set.
void CSootGas::update_thermo_TDUY_impl(double T, double D, bind::NDArray UY) {
    set_unnormalized(UY.o);
    Ref td = bind::tuple_of({bind::py(T).get(), bind::py(D).get()});
    bind::setattr(gas().get(), n_TD, td.get());
    _T = T;
    // _rho becomes a new float object holding D, not the gas's density object.
    _rho = bind::py(D);
    _P = bind::as_double(bind::getattr(gas().get(), n_P).get());
    read_X_from_gas();
    read_mean_MW_from_gas();
}

// _X is copied from the argument rather than read back from the gas.
void CSootGas::update_thermo_TPX_impl(double T, double P, bind::NDArray X) {
    _T = T;
    _P = P;
    Ref tpx = bind::tuple_of({bind::py(T).get(), bind::py(P).get(), X.o});
    bind::setattr(gas().get(), n_TPX, tpx.get());
    read_X_list(X.o, _X);
    read_rho_from_gas();
    read_mean_MW_from_gas();
}

void CSootGas::update_thermo_TPXmw_impl(double T, double P, bind::DoubleBuf X) {
    _T = T;
    _P = P;
    // The buffer reaches the gas as a memoryview, or as None when given None; X is then read back
    // from the gas.
    Ref view = X.is_none() ? bind::none() : Ref::steal(PyMemoryView_FromObject(X.obj()));
    Ref tpx = bind::tuple_of({bind::py(T).get(), bind::py(P).get(), view.get()});
    bind::setattr(gas().get(), n_TPX, tpx.get());
    read_X_from_gas();
    read_rho_from_gas();
    read_mean_MW_from_gas();
}

// Takes the gas object's current T, P and X and passes them on, so the cached fields follow
// whatever state the gas holds.
void CSootGas::update_thermo_impl() {
    Ref T = bind::getattr(gas().get(), n_T);
    Ref P = bind::getattr(gas().get(), n_P);
    Ref X = bind::getattr(gas().get(), n_X);
    update_thermo_TPX_with(T.get(), P.get(), X.get());
}

// Viscosity is stored first because calc_lambda_gas reads _mu. The entry is called through vtab,
// so the table's body is the one used.
void CSootGas::update_transport_mix_impl() {
    _mu = bind::getattr(gas().get(), n_viscosity);
    double l = vtab->calc_lambda_gas(this);
    _lambda_gas = bind::py(l);
}

void CSootGas::update_lambda_gas_impl() {
    double l = vtab->calc_lambda_gas(this);
    _lambda_gas = bind::py(l);
}

void CSootGas::update_transport_impl() { update_transport_mix(); }

// Always raises; no Sutherland transport is computed.
void CSootGas::update_transport_sutherland_impl() {
    bind::raise(PyExc_Exception, "update_transport_sutherland() is not implemented!");
}

// Sets every cached value directly without touching the gas object; rho and mu are stored as new
// float objects.
void CSootGas::update_impl(double T, double P, std::vector<double> X, double rho, double mu, double mean_MW) {
    _T = T;
    _P = P;
    _X = std::move(X);
    _rho = bind::py(rho);
    _mu = bind::py(mu);
    _mean_MW = mean_MW;
}

void CSootGas::update_mean_MW_impl(double mean_MW) { _mean_MW = mean_MW; }

// _MWs gets a copy of the values for the kernels, while _MW_array keeps the array object itself
// for the MW_array property.
void CSootGas::update_MWs_impl(bind::NDArray MWs) {
    Ref l = bind::call_method(MWs.o, n_tolist);
    bind::fill_from_iterable(_MWs, l.get());
    _MW_array.set(MWs.o);
}

// Stores the map, then compares it with the gas object's species names.
void CSootGas::set_species_indices_impl(PyObject* d) {
    _species_index_dict.set(d);
    warn_species_indices();
}

// A map of another gas (another mechanism, or another order) puts every key species
// at a wrong index without an error: the gas object's names show it. A name the gas
// does not hold may stand for one of its species (C2H2 for a mechanism's c2h2) and
// is left alone, as is a gas without species_names. Read quietly.
void CSootGas::warn_species_indices() {
    Ref d = _species_index_dict.hold();
    if (d.get() == Py_None) return;
    Ref names, items;
    // A failure to read species_names or the items is swallowed and ends the check without a
    // warning.
    if (!bind::quietly([&] {
            names = bind::getattr(gas().get(), n_species_names);
            items = Ref::steal(PyDict_Items(d.get()));
            if (!items) bind::fail();
        }))
        return;
    // emplace keeps the first index of a name that appears twice in species_names.
    std::unordered_map<std::string, long> index_of;
    // An unreadable length counts as zero, so no name is indexed and nothing can be warned.
    const Py_ssize_t n = bind::quiet_length(names.get()).value_or(0);
    for (Py_ssize_t j = 0; j < n; ++j) {
        Ref item = bind::quiet_item(names.get(), j);
        if (auto name = bind::quiet_text(item.get())) index_of.emplace(*name, (long)j);
    }
    for (Py_ssize_t k = 0; k < PyList_GET_SIZE(items.get()); ++k) {
        PyObject* pair = PyList_GET_ITEM(items.get(), k);
        const auto name = bind::quiet_text(PyTuple_GET_ITEM(pair, 0));
        const auto j = bind::quiet_long(PyTuple_GET_ITEM(pair, 1));
        // Keys that are not text and values that are not integers are skipped.
        if (!name || !j) continue;
        const auto at = index_of.find(*name);
        // Example: the map {"H2": 0} against species_names ["H", "H2"] gives index_of["H2"] = 1,
        // which differs from 0. The gas has "H" at index 0, so the warning names H2, 0, H and 1.
        if (at == index_of.end() || at->second == *j) continue;
        // An index outside the gas is reported where it is read.
        Ref there = bind::quiet_item(names.get(), *j);
        const auto other = bind::quiet_text(there.get());
        // No readable name at that index, such as an index past the end, means no warning.
        if (!other) continue;
        bind::warn("species_index_dict gives " + *name + " the index " + std::to_string(*j) + ", where the gas object "
                   "has " + *other + " and holds " + *name + " at " + std::to_string(at->second) + ": the map is of "
                   "another gas; build it from the gas this wrapper holds: "
                   "set_species_indices({name: i for i, name in enumerate(gas.species_names)})");
        // Only the first mismatch is reported.
        return;
    }
}

// ------------------------------------------------------- internal accessors

// x * rho / mean_MW with the cached objects, as the interpreter computes it.
[[gnu::noinline]] static double C_by_objects(CSootGas* g, double x) {
    // Each step uses the objects' own arithmetic, so a non-float density or an overriding mean_MW
    // gives the same result as the interpreter would.
    Ref xf = bind::py(x);
    Ref rho = g->_rho.hold();
    Ref num = Ref::steal(PyNumber_Multiply(xf.get(), rho.get()));
    // mean_MW is read as an attribute of the wrapper object, so a subclass property is honoured.
    Ref mw = bind::getattr((PyObject*)g, n_mean_MW);
    Ref c = Ref::steal(PyNumber_TrueDivide(num.get(), mw.get()));
    return bind::as_double(c.get());
}

// Example: x = 0.1, rho = 1.2 kg/m3 and mean_MW = 0.029 kg/mol give 0.12 / 0.029 ≈ 4.14 mol/m3.
// Precondition: i lies within _X.
double CSootGas::C_impl(int i) {
    double x = _X[i];
    // Common case: the cached density is a float and nobody overrides mean_MW.
    if (bind::own_bodies<CSootGas, bind::Kin::exact>(this) && PyFloat_CheckExact(_rho.get()))
        return bind::pydiv(x * PyFloat_AS_DOUBLE(_rho.get()), _mean_MW);
    return C_by_objects(this, x);
}

// (mu / rho) * x^0.5: the quotient of the cached objects first, then the
// root from the fields as they are after it.
double CSootGas::calc_lambda_gas_impl() {
    // sqrt(pi * mean_MW / (2 * kB * Av * T)). It is called after the quotient, so it sees the
    // fields as they stand at that point.
    auto root = [this] { return std::pow((constants.Pi_const * _mean_MW) / (((constants.kB_const * 2.0) * constants.Av_const) * _T), 0.5); };
    // With both cached objects exact floats, plain double division with the interpreter's float
    // semantics gives the same quotient.
    if (PyFloat_CheckExact(_mu.get()) && PyFloat_CheckExact(_rho.get())) {
        const double q = bind::pydiv(PyFloat_AS_DOUBLE(_mu.get()), PyFloat_AS_DOUBLE(_rho.get()));
        return q * root();
    }
    // Held because dividing objects of other types may run code that replaces these fields.
    Ref mu = _mu.hold(), rho = _rho.hold();
    Ref q = Ref::steal(PyNumber_TrueDivide(mu.get(), rho.get()));
    Ref r = bind::py(root());
    Ref p = Ref::steal(PyNumber_Multiply(q.get(), r.get()));
    return bind::as_double(p.get());
}

// --------------------------------------------------------------- properties

Ref CSootGas::get_T() { return bind::py(_T); }
Ref CSootGas::get_P() { return bind::py(_P); }
Ref CSootGas::get_mean_MW() { return bind::py(_mean_MW); }
Ref CSootGas::get_rho() { return _rho.hold(); }
Ref CSootGas::get_mu() { return _mu.hold(); }
Ref CSootGas::get_lambda_gas() { return _lambda_gas.hold(); }
Ref CSootGas::get_MWs() { return bind::list_of(_MWs); }
Ref CSootGas::get_MW_array() { return _MW_array.hold(); }
// Builds a new NumPy array from a list of _X on each access.
Ref CSootGas::get_X_array() {
    Ref l = bind::list_of(_X);
    Ref arr = bind::getattr(bind::np().get(), n_array);
    return bind::call(arr.get(), l.get());
}
// Counts _MWs, not _X, so it reads zero until update_MWs has run.
Ref CSootGas::get_n_species() { return bind::py((int64_t)_MWs.size()); }

// Scales an attribute of the gas by 1000 using the object's own arithmetic, so an array stays an
// array.
static Ref scaled(PyObject* gas, PyObject* name, binaryfunc op) {
    Ref v = bind::getattr(gas, name);
    return Ref::steal(op(v.get(), thousand().get()));
}

// kmol to mol: the gas's rates are multiplied by 1000.
Ref CSootGas::get_w_array() { return scaled(gas().get(), n_net_production_rates, PyNumber_Multiply); }
Ref CSootGas::gas_net_production_rates() { return bind::getattr(gas().get(), n_net_production_rates); }
Ref CSootGas::get_Y_array() { return bind::getattr(gas().get(), n_Y); }
// Partial molar enthalpies, J/mol (the energy balances of the reactors need enthalpies).
Ref CSootGas::get_h_mol_array() { return scaled(gas().get(), n_partial_molar_enthalpies, PyNumber_TrueDivide); }
// Divided by 1000, as for the enthalpies.
Ref CSootGas::get_u_mol_array() { return scaled(gas().get(), n_partial_molar_int_energies, PyNumber_TrueDivide); }
// The per-mass totals and heat capacities pass through unscaled, since they involve no molar
// amount.
Ref CSootGas::get_h_mass_total() { return bind::getattr(gas().get(), n_enthalpy_mass); }
Ref CSootGas::get_u_mass_total() { return bind::getattr(gas().get(), n_int_energy_mass); }
Ref CSootGas::get_cv_mass() { return bind::getattr(gas().get(), n_cv_mass); }
Ref CSootGas::get_cp_mass() { return bind::getattr(gas().get(), n_cp_mass); }
Ref CSootGas::get_state() { return bind::getattr(gas().get(), n_state); }

// ------------------------------------------------------------------ tables

namespace {

using Self = CSootGas;
// Generated from the same field macro as the struct declaration, so the table and the layout list
// the same fields in the same order.
const bind::Field fields[] = {CSOOTGAS_FIELDS(BIND_ROW)};
BIND_METHOD_TABLES(CSOOTGAS_METHODS)

PyGetSetDef props[] = {
    bind::prop<&CSootGas::get_T, "T">(),
    bind::prop<&CSootGas::get_P, "P">(),
    bind::prop<&CSootGas::get_mean_MW, "mean_MW">(),
    bind::prop<&CSootGas::get_rho, "rho">(),
    bind::prop<&CSootGas::get_mu, "mu">(),
    bind::prop<&CSootGas::get_lambda_gas, "lambda_gas">(),
    bind::prop<&CSootGas::get_MWs, "MWs">(),
    bind::prop<&CSootGas::get_MW_array, "MW_array">(),
    bind::prop<&CSootGas::get_X_array, "X_array">(),
    bind::prop<&CSootGas::get_n_species, "n_species">(),
    bind::prop<&CSootGas::get_w_array, "w_array">(),
    bind::prop<&CSootGas::get_Y_array, "Y_array">(),
    bind::prop<&CSootGas::get_h_mol_array, "h_mol_array">(),
    bind::prop<&CSootGas::get_h_mol_array, "partial_molar_enthalpies_array">(),
    bind::prop<&CSootGas::get_u_mol_array, "partial_molar_int_energies_array">(),
    bind::prop<&CSootGas::get_u_mol_array, "u_mol_array">(),
    bind::prop<&CSootGas::get_h_mass_total, "h_mass_total">(),
    bind::prop<&CSootGas::get_u_mass_total, "u_mass_total">(),
    bind::prop<&CSootGas::get_cv_mass, "cv_mass">(),
    bind::prop<&CSootGas::get_cp_mass, "cp_mass">(),
    bind::prop<&CSootGas::get_state, "state">(),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

bind::ClassSpec& CSootGas::spec() {
    static bind::ClassSpec s = bind::define<CSootGas>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .props = props,
        .init = bind::Init<&CSootGas::init_impl, "cantera_gas">::init,
        .vtable = &vtable,
        .vtable_size = sizeof vtable,
        .checksums = {0x3719456, 0x05727d8, 0xdde2b56},
    });
    return s;
}

}  // namespace pyrandel
