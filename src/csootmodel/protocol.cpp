// CSootModel: the per-step protocol (initialize, gas and solution updates),
// the five process terms, the four source terms and the gas scrubbing.
#include "formulas.hpp"

#include <optional>
#include <string>
#include <tuple>

#include "../physics/precursors.hpp"

namespace pyrandel {

using bind::Name;
using bind::Ref;

namespace {

Name n_print("print");
Name n_index("index");

const char* const key_species[7] = {"C2H2", "H2", "H", "CO", "O2", "OH", "H2O"};

Ref zero_float() { return bind::py(0.0); }

// "initialize() has not run since <what> were set; <first>call initialize()".
std::string not_initialized_since(const char* what, const char* first = "") {
    return std::string("initialize() has not run since ") + what + " were set; " + first + "call initialize()";
}
const std::string not_initialized = not_initialized_since("the precursors or the PAH-growth variant");

// The name of gas species j in `species_names`, or "".
std::string species_name(PyObject* names, long j) {
    Ref v = bind::quiet_item(names, j);
    return bind::quiet_text(v.get()).value_or(std::string());
}

// MWs[j] in kg/mol, or nothing where MWs holds no number there.
std::optional<double> molar_mass(PyObject* MWs, long j) {
    Ref v = bind::quiet_item(MWs, j);
    return bind::quiet_double(v.get());
}

// The names in `species_names`, "" where an item is no str.
std::vector<std::string> species_texts(PyObject* names) {
    std::vector<std::string> out((size_t)bind::quiet_length(names).value_or(0));
    for (size_t j = 0; j < out.size(); ++j) out[j] = species_name(names, (long)j);
    return out;
}

}  // namespace

bind::Ref CSootModel::checkNameOfSpecies_impl() {
    // Held: comparing names may run code that replaces the field.
    Ref names = species_names.hold();
    for (const char* name : key_species) {
        Ref n = Ref::steal(PyUnicode_FromString(name));
        int r = PySequence_Contains(names.get(), n.get());
        if (r < 0) bind::fail();
        if (!r) bind::raisef(PyExc_ValueError, "%s does not exist in species list!", name);
    }
    PyObject* print = PyDict_GetItemWithError(PyEval_GetBuiltins(), n_print);
    if (!print) bind::fail();
    Ref line = Ref::steal(PyUnicode_FromString("Key species are found in species list"));
    bind::call(print, line.get());
    return bind::py(true);
}

void CSootModel::initialize_impl() {
    Ref ok = checkNameOfSpecies();
    if (!bind::as_bool(ok.get())) bind::raise(PyExc_ValueError, "Error in initializing the soot model!");
    int* indices[7] = {&C2H2_index, &H2_index, &H_index, &CO_index, &O2_index, &OH_index, &H2O_index};
    for (int k = 0; k < 7; ++k) {
        Ref n = Ref::steal(PyUnicode_FromString(key_species[k]));
        Ref names = species_names.hold();
        Ref i = bind::call_method(names.get(), n_index, n.get());
        *indices[k] = bind::as_int(i.get());
    }
    run(create_PAH_dimer);
    sized_for = {PAH_indices, PAH_n_C, PAH_n_H, species_texts(species_names.hold().get()), true};
    setup_edits_seen = setup_edits;
    warn_setup();
}

// The precursor lists and molar masses as initialize() sees them: mistakes that
// would give numbers, not errors. Warnings, so an unusual set-up still runs.
void CSootModel::warn_setup() {
    Ref names = species_names.hold(), mws = MWs.hold();
    if (names.get() != Py_None && mws.get() != Py_None) {
        const auto n_names = bind::quiet_length(names.get()), n_MWs = bind::quiet_length(mws.get());
        if (n_names && n_MWs && *n_names != *n_MWs)
            bind::warn("MWs holds " + std::to_string(*n_MWs) + " molar masses for the " + std::to_string(*n_names) +
                       " species of species_names: give every gas species' molar mass in kg/mol, in the gas "
                       "object's order (gas.molecular_weights / 1000)");
    }
    const auto texts = phys::precursor_warnings(
        PAH_indices, PAH_n_C, PAH_n_H, [&](int j) { return species_name(names.get(), j); },
        [&](int j) { return molar_mass(mws.get(), j); },
        {"PAH_index_in_gas", "PAH_Number_Carbon", "PAH_Number_Hydrogen", "MWs"});
    for (const std::string& t : texts) bind::warn(t);
}

// The precursor lists, species_names or MWs were assigned after initialize():
// warn where the model would run on what initialize() made for other precursors
// or another species order.
void CSootModel::check_setup_sized() {
    setup_edits_seen = setup_edits;
    if (!sized_for.known || warn_precursors_changed()) return;
    warn_species_moved();
}

// Lists of another length fail with an error that names initialize(); lists of
// the same length would run on data initialize() made for the old precursors
// (the dimers' atoms, for one).
bool CSootModel::warn_precursors_changed() {
    const size_t n = sized_for.indices.size();
    if (PAH_indices.size() != n || PAH_n_C.size() != sized_for.n_C.size() || PAH_n_H.size() != sized_for.n_H.size())
        return false;
    for (size_t k = 0; k < n; ++k) {
        if (k < PAH_n_C.size() && k < PAH_n_H.size() && PAH_indices[k] == sized_for.indices[k] &&
            PAH_n_C[k] == sized_for.n_C[k] && PAH_n_H[k] == sized_for.n_H[k])
            continue;
        auto one = [&](const std::string& name, int j, const std::vector<double>& c, const std::vector<double>& h) {
            char counts[64];
            std::snprintf(counts, sizeof counts, ", %g C, %g H", k < c.size() ? c[k] : NAN,
                          k < h.size() ? h[k] : NAN);
            return phys::species_label(name, j, counts);
        };
        // The old precursor by the names initialize() saw: species_names may be another gas's now.
        const int was = sized_for.indices[k];
        const std::string old_name =
            was >= 0 && (size_t)was < sized_for.names.size() ? sized_for.names[(size_t)was] : std::string();
        bind::warn("precursor " + std::to_string(k) + " is now " +
                   one(species_name(species_names.hold().get(), PAH_indices[k]), PAH_indices[k], PAH_n_C, PAH_n_H) +
                   ", initialize() sized the model for " + one(old_name, was, sized_for.n_C, sized_for.n_H) + ": " +
                   not_initialized);
        return true;
    }
    return false;
}

// initialize() took the key species' indices from species_names, and the precursors
// are gas species by index: a list of another order moves them.
void CSootModel::warn_species_moved() {
    Ref names = species_names.hold();
    if (names.get() == Py_None) return;
    auto check = [&](int j, const std::string& role, const char* fix) {
        const std::string was = j >= 0 && (size_t)j < sized_for.names.size() ? sized_for.names[(size_t)j] : "";
        const std::string now = species_name(names.get(), j);
        if (was.empty() || now == was) return false;  // nothing known of what initialize() saw there
        bind::warn("species_names holds " + (now.empty() ? std::string("no species") : now) + " at gas species " +
                   std::to_string(j) + ", where initialize() found " + role + was + ": " +
                   not_initialized_since("species_names or MWs", fix));
        return true;
    };
    const int keys[7] = {C2H2_index, H2_index, H_index, CO_index, O2_index, OH_index, H2O_index};
    for (int j : keys)
        if (check(j, "", "")) return;
    for (size_t k = 0; k < PAH_indices.size(); ++k)
        if (check(PAH_indices[k], "precursor " + std::to_string(k) + ", ",
                  "set PAH_index_in_gas from the new species list and "))
            return;
}

// initialize() sizes every variant's p_dC_tot_dt_PAH_each and arrays of its own
// for the precursor lists; a model set up otherwise fails by an index past them or
// by arithmetic on a rate it never computed.
bool CSootModel::initialized_for_setup() const {
    const size_t n = PAH_indices.size();
    if (p_dC_tot_dt_PAH_each.size() != n) return false;
    switch (PAH_growth_model) {
        case 1: return p_phy_dimer_.size() == n * (n + 1) / 2;  // one per pair
        case 2: return a_inc.size() == n;
        case 3: return dimer_weight.size() == n;
        case 4: return p_PAH_radical_.size() == n;
        case 5: return dimer_PAH_1_id.size() == n;
        default: return true;
    }
}

namespace {

// The strategy attributes, each called without arguments; the two of coalescence
// hold None until a coalescence type is chosen.
struct Strategy {
    const char* name;
    bind::Obj CSootModel::*field;
    bool none_unset;
};
constexpr Strategy strategies[] = {
    {"alpha", &CSootModel::alpha, false},
    {"beta_coag", &CSootModel::beta_coag, false},
    {"diffus_coeff", &CSootModel::diffus_coeff, false},
    {"inception_N_agg", &CSootModel::inception_N_agg, false},
    {"inception_C_tot", &CSootModel::inception_C_tot, false},
    {"inception_H_tot", &CSootModel::inception_H_tot, false},
    {"PAH_growth_update", &CSootModel::PAH_growth_update, false},
    {"create_PAH_dimer", &CSootModel::create_PAH_dimer, false},
    {"update_scrub_wdot_PAH_growth", &CSootModel::update_scrub_wdot_PAH_growth, false},
    {"t_coales", &CSootModel::t_coales, true},
    {"N_pri_coales", &CSootModel::N_pri_coales, true},
};

// The floors a division of update_solution met at zero ("start from no soot"):
// the particle sizes divide by N_agg, N_pri and C_tot, lifted to their floors.
std::string zero_floors(const CSootModel& m) {
    std::string names;
    int count = 0;
    for (auto [value, floor, name] : {std::tuple{m.N_agg, m.N_agg_min, "N_agg_min"}, {m.N_pri, m.N_pri_min, "N_pri_min"},
                                      {m.C_tot, m.C_tot_min, "C_tot_min"}})
        if (value == 0.0 && !(floor > 0.0)) names += std::string(count++ ? ", " : "") + name;
    if (!count) return {};
    if (count > 1) names.replace(names.rfind(", "), 2, " and ");
    return names + (count > 1 ? " are" : " is") +
           " not positive, and update_solution divides by N_agg, N_pri and C_tot, which it lifts to their floors; "
           "keep the floors positive: the defaults, one smallest particle per kg of gas, stand for no soot";
}

}  // namespace

std::string CSootModel::error_hint(const CSootModel& m, PyObject* type, std::string_view method) {
    if (type == PyExc_ZeroDivisionError && method == "update_solution") return zero_floors(m);
    if (type != PyExc_IndexError && type != PyExc_TypeError) return {};
    const size_t n = m.PAH_indices.size();
    if (type == PyExc_IndexError && (m.PAH_n_C.size() != n || m.PAH_n_H.size() != n))
        return "PAH_index_in_gas, PAH_Number_Carbon and PAH_Number_Hydrogen differ in length";
    if (type == PyExc_TypeError)
        for (const Strategy& s : strategies) {
            PyObject* v = (m.*s.field).get();
            if (!PyCallable_Check(v) && !(s.none_unset && v == Py_None))
                return std::string(s.name) + " holds " + (v == Py_None ? "None" : std::string("a ") + Py_TYPE(v)->tp_name) +
                       ", not a function; assign a function of no arguments (for a constant value, lambda: value)";
        }
    if (type == PyExc_TypeError) {
        // Mole fractions as a column, say: every X[k] read is an array, not a number.
        const Py_ssize_t species = m.species_names.get() != Py_None ? PyList_GET_SIZE(m.species_names.get())
                                                                     : bind::leading_extent(m.X.get());
        if (std::string h = bind::flat_array_hint("X of update_gas", "the mole fractions", m.X.get(), species); !h.empty())
            return h;
    }
    if (type == PyExc_IndexError && m.species_names.get() != Py_None) {
        // Set up on one gas, fed the mole fractions of another.
        const Py_ssize_t species = PyList_GET_SIZE(m.species_names.get()), given = bind::leading_extent(m.X.get());
        if (given >= 0 && given != species)
            return "the model was set up for " + std::to_string(species) + " gas species (species_names) and "
                   "update_gas gave X of " + std::to_string(given) + "; set species_names, MWs and "
                   "PAH_index_in_gas from the gas it runs on and call initialize()";
    }
    if (!m.initialized_for_setup())
        return not_initialized;
    return {};
}

void CSootModel::update_gas_impl(double T_, double P_, double density_, double viscosity_, double mean_MW_,
                                 bind::NDArray X_) {
    T = T_;
    P = P_;
    mean_MW = mean_MW_ / 1000;
    density = density_;
    viscosity = viscosity_;
    X.set(X_.o);
    scrub_wdot = bind::zeros_like_float(X_.o);
    p_lambda_gas = calc_lambda_gas();
}

void CSootModel::update_solution_impl(bind::NDArray solution) {
    // Lists and names assigned since the last look are compared once the step's writes are done.
    const bool edited = setup_edits != setup_edits_seen;
    solution_step(solution);
    if (edited) check_setup_sized();
}

void CSootModel::solution_step(bind::NDArray solution) {
    {
        // The floor is taken only when it is strictly greater: NaN passes through.
        bind::Items s(solution.o);
        double v = s.get(N_agg_offset);
        N_agg = N_agg_min > v ? N_agg_min : v;
        v = s.get(N_pri_offset);
        N_pri = N_pri_min > v ? N_pri_min : v;
        v = s.get(C_tot_offset);
        C_tot = C_tot_min > v ? C_tot_min : v;
        v = s.get(H_tot_offset);
        H_tot = H_tot_min > v ? H_tot_min : v;
    }
    if (solution_in_one_pass()) return;

    p_d_p = d_p();
    p_d_m = d_m();
    p_d_g = d_g();
    p_A_tot = A_tot();

    run(PAH_growth_update);

    p_dC_tot_dt_HACA_alt = dC_tot_dt_HACA_alt();
    p_dH_tot_dt_HACA_alt = dH_tot_dt_HACA_alt();
    p_dH_tot_dt_carb = dH_tot_dt_carb();

    p_dC_tot_dt_O2 = dC_tot_dt_O2_alt();
    p_dC_tot_dt_OH = dC_tot_dt_OH_alt();
    p_dH_tot_dt_O2 = dH_tot_dt_O2_alt();
    p_dH_tot_dt_OH = dH_tot_dt_OH_alt();
}

// --------------------------------------------------------------- process terms

bind::Ref CSootModel::inception_impl(int i) {
    if (!inception_enabled) return zero_float();
    switch (i) {
        case 0:
        case 1: return run(inception_N_agg);
        case 2: return run(inception_C_tot);
        case 3: return run(inception_H_tot);
        default: return bind::none();
    }
}

namespace {

// A process that changes only C_tot and H_tot, at the rates C(m) and H(m).
template <double (*C)(const CSootModel&), double (*H)(const CSootModel&)>
Ref carbon_and_hydrogen(const CSootModel& m, bool enabled, int i) {
    if (!enabled) return zero_float();
    switch (i) {
        case 0:
        case 1: return zero_float();
        case 2: return bind::py(C(m));
        case 3: return bind::py(H(m));
        default: return bind::none();
    }
}

}  // namespace

bind::Ref CSootModel::growth_impl(int i) {
    return carbon_and_hydrogen<csm::growth_C_at, csm::growth_H_at>(*this, growth_enabled, i);
}
bind::Ref CSootModel::oxidation_impl(int i) {
    return carbon_and_hydrogen<csm::oxidation_C_at, csm::oxidation_H_at>(*this, oxidation_enabled, i);
}

bind::Ref CSootModel::coagulation_impl(int i) {
    if (!coagulation_enabled) return zero_float();
    switch (i) {
        case 0: return bind::py(N_agg_coag());
        case 1:
        case 2:
        case 3: return zero_float();
        default: return bind::none();
    }
}

bind::Ref CSootModel::coalescence_impl(int i) {
    if (!coalescence_enabled) return zero_float();
    switch (i) {
        case 1: return run(N_pri_coales);
        case 0:
        case 2:
        case 3: return zero_float();
        default: return bind::none();
    }
}

// ---------------------------------------------------------------- source terms

namespace {

// Python addition of two terms; plain doubles when both are floats.
Ref add_term(Ref a, Ref b) { return bind::add(a.get(), b.get()); }

// ((((inception + growth) + oxidation) + coagulation) + coalescence), each term
// asked for just before it is added, as in Python.
Ref source_term(CSootModel& m, int i) {
    Ref s;
    if (m.source_in_one_pass(i, s)) return s;
    s = m.inception(i);
    s = add_term(std::move(s), m.growth(i));
    s = add_term(std::move(s), m.oxidation(i));
    s = add_term(std::move(s), m.coagulation(i));
    return add_term(std::move(s), m.coalescence(i));
}

}  // namespace

bind::Ref CSootModel::S_N_agg_impl() { return source_term(*this, 0); }
bind::Ref CSootModel::S_N_pri_impl() { return source_term(*this, 1); }
bind::Ref CSootModel::S_C_tot_impl() { return source_term(*this, 2); }
bind::Ref CSootModel::S_H_tot_impl() { return source_term(*this, 3); }

// -------------------------------------------------------------------- scrubbing

namespace {

// The HACA and oxidation rows of the scrubbing, each value taken as it is
// written: `write(species, d)` adds d to scrub_wdot[species].
template <class W>
void surface_scrub_rows(const CSootModel& m, W write) {
    const double rho = m.density;
    if (m.growth_enabled && m.growth_HACA_enabled) {
        // Half a C2H2 per carbon atom added; the hydrogen not kept by soot returns as H.
        write(m.C2H2_index, -(rho * m.p_dC_tot_dt_HACA_alt / 2000));
        write(m.H_index, m.p_dC_tot_dt_HACA_alt * 0.875 * rho / 1000);
    }
    if (!m.oxidation_enabled) return;
    // O2: one CO and half an O2 per carbon atom removed; removed hydrogen forms H2 with gas-phase H.
    write(m.CO_index, m.p_dC_tot_dt_O2 * rho / (-1000));
    write(m.H2_index, rho * m.p_dH_tot_dt_O2 / (-1000));
    write(m.H_index, -(rho * m.p_dH_tot_dt_O2 / (-1000)));
    write(m.O2_index, -(m.p_dC_tot_dt_O2 * (-0.5) * rho / 1000));
    // OH: one CO and one OH per carbon atom removed; H2 gets half the atoms removed.
    write(m.CO_index, rho * m.p_dC_tot_dt_OH / (-1000));
    write(m.H2_index, (m.p_dH_tot_dt_OH + m.p_dC_tot_dt_OH) * (-0.5) * rho / 1000);
    write(m.OH_index, -(rho * m.p_dC_tot_dt_OH / (-1000)));
}

}  // namespace

void CSootModel::update_scrub_wdot_impl() {
    if (!scrubbing_enabled) return;
    run(update_scrub_wdot_PAH_growth);

    bind::Items w(scrub_wdot);
    // A float64 buffer: no code of the array runs between the rows, so one view serves them all.
    if (w.viewed()) return surface_scrub_rows(*this, [&](int i, double d) { w.add(i, d); });
    // Otherwise the field is read afresh for each row, as `self.scrub_wdot[i] += d` would.
    surface_scrub_rows(*this, [this](int i, double d) { bind::Items(scrub_wdot).add(i, d); });
}

}  // namespace pyrandel
