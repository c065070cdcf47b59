/*
 * Implements the soot wrapper, which holds the gas, the three installable models (particle, PAH
 * growth, surface reactions), the precursor lists and the process switches. Installing a model
 * type-checks it, stores it, calls its _reset, and warns when the model was built on another
 * wrapper. Installing a PAH-growth model also calls create_PAH_dimer, and set_precursors does the
 * same after storing the lists, then warns about suspicious entries. Three hint functions add
 * explanatory text to AttributeError, IndexError and TypeError messages. Construction stores the
 * gas first and then calls _reset_flags by name, so a subclass's defaults take effect.
 */
#include "sootwrapper.hpp"

#include "../gas/sootgas.hpp"
#include "../pahgrowth/pahgrowthbase.hpp"
#include "../sootmodels/sootmodelbase.hpp"
#include "../surfacereactions/surfacereactionsbase.hpp"

#include <cstring>
#include <optional>
#include <string>

#include "../../physics/precursors.hpp"

namespace pyrandel {

using bind::Name;
using bind::Ref;

BIND_TYPE_OBJECT(CSootWrapper)

namespace {

// Method names called by name so Python subclasses can override them.
Name n_reset_flags("_reset_flags");
Name n_reset("_reset");
Name n_create_PAH_dimer("create_PAH_dimer");

// PyObject_TypeCheck also accepts subclasses of t.
void require_instance(PyObject* v, PyTypeObject* t, const char* msg) {
    if (!PyObject_TypeCheck(v, t)) bind::raise(PyExc_TypeError, msg);
}

// A model reads the soot wrapper it was built on (its soot_wrapper) for the gas, the
// switches and the precursors. Installed into another one it reads the wrong one;
// a warning, not an error: the caller may point its soot_wrapper here afterwards.
void warn_if_built_elsewhere(const CSootWrapper* w, PyObject* m, const CSootWrapper* built_on, const char* what,
                             const char* setter) {
    // No warning when the model records no wrapper or records this one.
    if (!built_on || built_on == w) return;
    // tp_name may carry a module prefix; only the text after the last dot is kept, so "a.b.Model"
    // becomes "Model".
    const char* cls = Py_TYPE(m)->tp_name;
    if (const char* dot = std::strrchr(cls, '.')) cls = dot + 1;
    bind::warnf("the %s %s was built on another soot wrapper and reads that one, not this one; build it on the wrapper "
                "it is installed into: soot_wrapper.%s(%s(soot_wrapper))",
                what, cls, setter, cls);
}

}  // namespace

// Mimics Python's own message for a missing attribute on None and appends ": hint" only when a
// hint is given. For example, attr "x" with no hint gives "'NoneType' object has no attribute
// 'x'".
void none_has_no(const char* attr, const char* hint) {
    bind::raisef(PyExc_AttributeError, "'NoneType' object has no attribute '%s'%s%s", attr, hint ? ": " : "",
                 hint ? hint : "");
}

// Gives a hint only for AttributeError on an existing wrapper that has no particle model; an empty
// string means no hint is added.
std::string no_particle_model_hint(const bind::Typed<CSootWrapper>& w, PyObject* type) {
    if (type != PyExc_AttributeError || !w || w->soot_model) return {};
    return no_particle_model;
}

// The hint applies only when 0 <= n < species count. For example, w_scrub with 50 entries against
// a gas with 53 species triggers it. An undeterminable extent (n < 0), or a w_scrub at least as
// long as the species list, adds nothing.
std::string w_scrub_hint(const bind::Typed<CSootWrapper>& w, PyObject* type) {
    if (type != PyExc_IndexError || !w || !w->soot_gas || !w->soot_model) return {};
    const Py_ssize_t n = bind::leading_extent(w->soot_model->w_scrub.get());
    if (n < 0 || (size_t)n >= w->soot_gas->_MWs.size()) return {};
    return "the particle model's w_scrub has fewer entries than the gas wrapper has species (it is sized when "
           "the model is installed); after update_MWs install it again: soot_wrapper.set_soot_model(model)";
}

void CSootWrapper::init_impl(PyObject* g) {
    soot_gas.set(g);
    // By name: a subclass sets its own defaults.
    Ref r = bind::call_method((PyObject*)this, n_reset_flags);
}

// Defaults: everything is enabled except carbonization and coalescence. partial_particle_addition
// holds the Python True object rather than a C++ bool.
void CSootWrapper::_reset_flags_impl() {
    partial_particle_addition.set(Py_True);
    soot_enabled = true;
    inception_enabled = true;
    PAH_adsorption_enabled = true;
    surface_growth_enabled = true;
    oxidation_enabled = true;
    coagulation_enabled = true;
    carbonization_enabled = false;
    scrubbing_enabled = true;
    coalescence_enabled = false;
}

// Installation resets the model; its parameters are set after installing it.
void CSootWrapper::set_soot_model_impl(PyObject* m) {
    // The check comes before the store, so a rejected object never replaces the installed model.
    require_instance(m, &CSootModelBase::type, "soot_model must be an instance of CSootModelBase");
    soot_model.set(m);
    // Keeps m alive through _reset, even if _reset replaces the wrapper's model field and drops
    // that reference.
    Ref held = Ref::borrow(m);
    // Called by name so a Python override runs. The base version sizes w_scrub from the gas of the
    // model's own soot_wrapper.
    Ref r = bind::call_method(m, n_reset);
    // The cast is valid because the type check above passed.
    warn_if_built_elsewhere(this, m, reinterpret_cast<CSootModelBase*>(m)->soot_wrapper.o, "particle model",
                            "set_soot_model");
}

void CSootWrapper::set_PAH_growth_model_impl(PyObject* m) {
    require_instance(m, &CPAHGrowthBase::type, "PAH_growth_model must be an instance of CPAHGrowthBase");
    PAH_growth_model.set(m);
    Ref held = Ref::borrow(m);
    Ref r = bind::call_method(m, n_reset);
    // The field again: `_reset` may have installed another model.
    Ref now = PAH_growth_model.hold();
    // Sizes the model for the precursors stored on the wrapper, as the hint in set_precursors
    // states.
    Ref d = bind::call_method(now.get(), n_create_PAH_dimer);
    warn_if_built_elsewhere(this, m, reinterpret_cast<CPAHGrowthBase*>(m)->soot_wrapper.o, "PAH-growth model",
                            "set_PAH_growth_model");
}

void CSootWrapper::set_surface_reactions_model_impl(PyObject* m) {
    require_instance(m, &CSurfaceReactionsBase::type,
                     "surface_reactions_model must be an instance of CSurfaceReactionsBase");
    surface_reactions_model.set(m);
    Ref held = Ref::borrow(m);
    Ref r = bind::call_method(m, n_reset);
    warn_if_built_elsewhere(this, m, reinterpret_cast<CSurfaceReactionsBase*>(m)->soot_wrapper.o,
                            "surface-reactions model", "set_surface_reactions_model");
}

// Only the PAH_indices conversion runs inside bind::converting, so only its TypeError can get
// value_hint's suggestion. All three lists are stored before the model check, so they stay stored
// even when no PAH-growth model is installed and the call raises.
void CSootWrapper::set_precursors_impl(PyObject* indices, PyObject* n_C, PyObject* n_H) {
    bind::converting(this, "set_precursors", "PAH_indices", indices,
                     [&] { bind::fill_from_iterable(PAH_indices, indices); });
    bind::fill_from_iterable(PAH_n_C, n_C);
    bind::fill_from_iterable(PAH_n_H, n_H);
    if (!PAH_growth_model)
        none_has_no("create_PAH_dimer", "no PAH-growth model is installed; call set_PAH_growth_model(model), "
                                        "which sizes it for the precursors stored here");
    Ref model = PAH_growth_model.hold();
    Ref d = bind::call_method(model.get(), n_create_PAH_dimer);
    // Warnings come after the dimer is built, so they never stop it.
    warn_precursors();
}

// Applies only to a TypeError for PAH_indices passed as a list or tuple. It takes the first
// element that reads as text and suggests species_index for it; for example, ["A4", 3] suggests
// gas.species_index("A4").
std::string CSootWrapper::value_hint(const CSootWrapper&, PyObject* type, std::string_view, std::string_view name,
                                     PyObject* value) {
    if (type != PyExc_TypeError || name != "PAH_indices" || !(PyList_Check(value) || PyTuple_Check(value))) return {};
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(value);
    for (Py_ssize_t j = 0; j < n; ++j)
        if (std::optional<std::string> species = bind::quiet_text(PySequence_Fast_GET_ITEM(value, j)))
            return "PAH_indices are the precursors' indices in the gas (ints), not their names: pass "
                   "gas.species_index(\"" + *species + "\")";
    return {};
}

// What the gas wrapper shows wrong in the lists just stored; warnings, so an
// unusual set-up still runs.
void CSootWrapper::warn_precursors() {
    // Keeps the gas referenced while the raw pointer g is in use. With no gas, MWs and names stay
    // empty, so every index gets an empty name and no molecular weight.
    Ref held = soot_gas.hold();
    CSootGas* g = gas();
    std::vector<double> MWs;
    Ref names;  // name -> index
    if (g) {
        MWs.assign(g->_MWs.begin(), g->_MWs.end());
        names = g->_species_index_dict.hold();
    }
    // Reverse lookup by scanning the name->index dict for the value j. It returns the first key
    // that reads as text, or an empty string.
    auto name_of = [&](int j) {
        PyObject *key, *value;
        Py_ssize_t pos = 0;
        if (names && names.get() != Py_None)
            while (PyDict_Next(names.get(), &pos, &key, &value))
                if (bind::quiet_long(value) == j)
                    if (auto s = bind::quiet_text(key)) return *s;
        return std::string();
    };
    // An index outside 0 to species count minus 1, such as -1, has no molecular weight.
    auto MW_of = [&](int j) -> std::optional<double> {
        if (j < 0 || (size_t)j >= MWs.size()) return std::nullopt;
        return MWs[(size_t)j];
    };
    // The names handed over are those of the three lists and of update_MWs, for use in the warning
    // texts.
    const auto texts = phys::precursor_warnings(PAH_indices, PAH_n_C, PAH_n_H, name_of, MW_of,
                                                {"PAH_indices", "PAH_n_C", "PAH_n_H", "update_MWs"});
    for (const std::string& t : texts) bind::warn(t);
}

// ------------------------------------------------------------------ tables

namespace {

using Self = CSootWrapper;
const bind::Field fields[] = {CSW_FIELDS(BIND_ROW)};
BIND_METHOD_TABLES(CSW_METHODS)

}  // namespace

// Built once and reused. The constructor takes one argument, soot_gas, which init_impl stores
// before resetting the flags.
bind::ClassSpec& CSootWrapper::spec() {
    static bind::ClassSpec s = bind::define<CSootWrapper>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .init = bind::Init<&CSootWrapper::init_impl, "soot_gas">::init,
        .checksums = {0xb9df102, 0x05a5c14, 0x21c028c},
        .family = "modular",
    });
    return s;
}

}  // namespace pyrandel
