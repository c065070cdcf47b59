/*
 * Implements the base of all particle models. It keeps only the soot wrapper it was built on, and
 * on every call it reaches the gas, the PAH-growth and surface-reactions models and the enable
 * switches through that wrapper, so it always sees the wrapper's current settings. _reset sizes
 * the scrubbing array w_scrub to the gas's species count. The diffusion-coefficient choice is
 * stored as an int (0 or 1) behind a string property. volume_fraction, total_mass, update and
 * _update_w_scrub raise an exception here, so a concrete model has to redefine them. spec()
 * registers the type with its field, method and property tables.
 */
#include "sootmodelbase.hpp"

#include "../gas/sootgas.hpp"
#include "../sootwrapper/sootwrapper.hpp"

namespace pyrandel {

using bind::Name;
using bind::Ref;

BIND_TYPE_OBJECT(CSootModelBase)

namespace {

// Names for attribute and method lookups, built once at namespace scope rather than on every call.
Name n_n_species("n_species");
Name n_zeros("zeros");
// The only two strings the diffusion_coeff_type property accepts: "constant" maps to 1 and
// "morphology" maps to 0.
Name s_constant("constant");
Name s_morphology("morphology");

}  // namespace

Ref CSootModelBase::wrapper(const char* attr) const { return held_wrapper(soot_wrapper, attr); }

// A new model starts with method 0, so diffusion_coeff_type reads "morphology" until it is set.
void CSootModelBase::init_impl(PyObject* w) {
    soot_wrapper.set(w);
    diffusion_coeff_method = 0;
}

// Sizes the scrubbing array to the gas wrapper's current number of species.
void CSootModelBase::_reset_impl() {
    // This gas comes from the wrapper the model was built on, which need not be the wrapper it is
    // installed into.
    Ref g = soot_gas();
    Ref arr;
    // When the object is exactly CSootGas, the array is sized from _MWs without any Python call.
    // For a subclass or any other object, the code calls numpy.zeros(gas.n_species), so an
    // overridden n_species is honoured. For example, a gas with 53 species gives a zero array of
    // length 53.
    if (bind::own_bodies<CSootGas, bind::Kin::exact>(g.get())) {
        arr = bind::zeros((Py_ssize_t)reinterpret_cast<CSootGas*>(g.get())->_MWs.size());
    } else {
        Ref n = bind::getattr(g.get(), n_n_species);
        Ref f = bind::getattr(bind::np().get(), n_zeros);
        arr = bind::call(f.get(), n.get());
    }
    w_scrub = std::move(arr);  // an ndarray or None, as the field takes it
}

// Each accessor reads the wrapper's field at call time, so a model newly installed on the wrapper
// is visible immediately without resetting this one.
Ref CSootModelBase::soot_gas_impl() { return as_wrapper(wrapper("soot_gas"))->soot_gas.hold(); }
Ref CSootModelBase::PAH_growth_model_impl() { return as_wrapper(wrapper("PAH_growth_model"))->PAH_growth_model.hold(); }
Ref CSootModelBase::surface_reactions_model_impl() {
    return as_wrapper(wrapper("surface_reactions_model"))->surface_reactions_model.hold();
}
// The switches are C++ bools on the wrapper, converted to Python booleans here.
Ref CSootModelBase::coagulation_enabled_impl() {
    return bind::py(as_wrapper(wrapper("coagulation_enabled"))->coagulation_enabled);
}
Ref CSootModelBase::carbonization_enabled_impl() {
    return bind::py(as_wrapper(wrapper("carbonization_enabled"))->carbonization_enabled);
}
Ref CSootModelBase::scrubbing_enabled_impl() {
    return bind::py(as_wrapper(wrapper("scrubbing_enabled"))->scrubbing_enabled);
}
Ref CSootModelBase::coalescence_enabled_impl() {
    return bind::py(as_wrapper(wrapper("coalescence_enabled"))->coalescence_enabled);
}

// Left to the concrete particle models.
double CSootModelBase::volume_fraction_impl() { bind::raise(PyExc_Exception, "volume_fraction() is not defined!"); }
double CSootModelBase::total_mass_impl() { bind::raise(PyExc_Exception, "total_mass() is not defined!"); }
void CSootModelBase::_update_w_scrub_impl() { bind::raise(PyExc_Exception, "_update_w_scrub() is not defined!"); }
void CSootModelBase::update_impl() { bind::raise(PyExc_Exception, "update() is not defined!"); }

// Any stored value other than 0 or 1 raises instead of being reported.
Ref CSootModelBase::get_diffusion_coeff_type() {
    if (diffusion_coeff_method == 0) return Ref::borrow(s_morphology);
    if (diffusion_coeff_method == 1) return Ref::borrow(s_constant);
    bind::raise(PyExc_Exception, "Unknown diffusion coefficient method!");
}

// Matching uses Python ==, so a value that compares equal to "constant" or "morphology" is
// accepted. An exception raised by the comparison propagates through bind::fail. On a rejected
// value, the stored method stays unchanged.
void CSootModelBase::set_diffusion_coeff_type(PyObject* v) {
    // Keeps v referenced while the comparisons may run Python __eq__ code.
    Ref held = Ref::borrow(v);
    auto equals = [&](PyObject* s) {
        int r = PyObject_RichCompareBool(v, s, Py_EQ);
        if (r < 0) bind::fail();
        return r == 1;
    };
    if (equals(s_constant)) diffusion_coeff_method = 1;
    else if (equals(s_morphology)) diffusion_coeff_method = 0;
    else bind::raise(PyExc_Exception, "The diffusion coefficient type is not allowed!");
}

// ------------------------------------------------------------------ tables

namespace {

using Self = CSootModelBase;
// Built from CSMB_FIELDS and CSMB_METHODS with the same X-macro pattern as the derived classes, so
// the tables follow the declarations.
const bind::Field fields[] = {CSMB_FIELDS(BIND_ROW)};
BIND_METHOD_TABLES(CSMB_METHODS)

PyGetSetDef props[] = {
    bind::prop<&CSootModelBase::get_diffusion_coeff_type, &CSootModelBase::set_diffusion_coeff_type,
               "diffusion_coeff_type">(),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// Built on the first call and then reused. The constructor takes one argument, soot_wrapper, which
// init_impl stores.
bind::ClassSpec& CSootModelBase::spec() {
    static bind::ClassSpec s = bind::define<CSootModelBase>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .props = props,
        .init = bind::Init<&CSootModelBase::init_impl, "soot_wrapper">::init,
        .checksums = {0xc454d3a, 0x003c22b, 0x2bcd2e6},
        .family = "modular",
    });
    return s;
}

}  // namespace pyrandel
