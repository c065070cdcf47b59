/*
 * Holds the shared reactor machinery and the rx helpers that the soot reactors use to evaluate
 * their right-hand sides. ReactorBase stores the gas and soot wrapper, sizes its soot, source-term
 * and combined arrays in _reset, and maps temperature-mode names to integer codes. rx::Gas and
 * rx::Rates call the C++ gas directly when the exact check passes and go through Python attributes
 * otherwise. Model, set_vars_from and Frame reach the particle model and validate the state-vector
 * offsets. The hint functions turn Python errors into setup messages.
 */
#include "reactorbase.hpp"

#include <cfloat>
#include <cmath>

#include "../gas/sootgas.hpp"
#include "../sootmodels/monodisperse.hpp"
#include "../sootwrapper/sootwrapper.hpp"

namespace pyrandel {

using bind::Name;
using bind::Ref;

BIND_TYPE_OBJECT(ReactorBase)

namespace {

Name n_min_array("min_array");
Name n_soot_array("soot_array");
Name n_source_term_array("source_term_array");
Name n_soot_offset("soot_offset");
Name n_zeros("zeros");
Name n_rho_offset("rho_offset");
Name n_n_species("n_species");

// The order fixes the codes: 0 profile_length, 1 profile_time, 2 energy_equation, 3 isothermal.
const char* const mode_names[] = {"profile_length", "profile_time", "energy_equation", "isothermal"};
Name mode_objs[] = {Name(mode_names[0]), Name(mode_names[1]), Name(mode_names[2]), Name(mode_names[3])};

}  // namespace

void ReactorBase::init_impl(PyObject* g) { soot_gas.set(g); }

// Setting the wrapper resizes the arrays at once, so a wrapper without a particle model fails
// here.
void ReactorBase::set_soot_wrapper_impl(PyObject* w) {
    soot_wrapper.set(w);
    _reset();
}

// The particle model is read through the wrapper's field: with no wrapper
// there is nothing to read.
void ReactorBase::_reset_impl() {
    if (!soot_wrapper) none_has_no("soot_model");
    if (!soot_wrapper->soot_model) none_has_no("min_array", no_particle_model);
    Ref model = soot_wrapper->soot_model.hold();
    // The model's floor values become the initial soot_array.
    Ref mins = bind::call_method(model.get(), n_min_array);
    bind::setattr((PyObject*)this, n_soot_array, mins.get());
    // The model again: min_array may have replaced the wrapper's field.
    if (!soot_wrapper) none_has_no("soot_model");
    Ref m2 = soot_wrapper->soot_model.hold();
    if (!soot_wrapper->soot_model) none_has_no("n_eqns");
    const int n = soot_wrapper->soot_model.o->n_eqns;
    Ref zeros = bind::getattr(bind::np().get(), n_zeros);
    Ref src = bind::call(zeros.get(), bind::py(n).get());
    bind::setattr((PyObject*)this, n_source_term_array, src.get());
    // soot_offset is read as an attribute, so the combined array has soot_offset + n_eqns entries:
    // 55 + 4 gives 59.
    Ref off = bind::getattr((PyObject*)this, n_soot_offset);
    Ref len = rx::add(off.get(), bind::py(n).get());
    Ref res = bind::call(zeros.get(), len.get());
    combined_dy_dz = std::move(res);
}

void ReactorBase::set_fix_temperature_profile_impl(bind::NDArray p) { temperature_profile.set(p.o); }

// Codes outside 0..3 raise ValueError; valid ones return the interned name object.
Ref ReactorBase::get_temperature_solver_type() {
    if (temperature_solver < 0 || temperature_solver > 3)
        bind::raise(PyExc_ValueError, "Invalid temperature_solver_type!");
    return Ref::borrow(mode_objs[temperature_solver]);
}

void ReactorBase::set_temperature_solver_type(PyObject* v) {
    // Held while the comparisons run, since they may call back into Python.
    Ref hold = Ref::borrow(v);
    for (int code = 0; code < 4; ++code) {
        int eq = PyObject_RichCompareBool(v, mode_objs[code], Py_EQ);
        // A comparison that raises propagates instead of counting as no match.
        if (eq < 0) bind::fail();
        if (eq) {
            temperature_solver = code;
            return;
        }
    }
    bind::raise(PyExc_ValueError, "Invalid temperature solver type!");
}

// Only TypeErrors get a hint: in derivatives, one about the arguments; on assigning
// temperature_solver, one pointing at the name-taking temperature_solver_type.
std::string ReactorBase::value_hint(const ReactorBase&, PyObject* type, std::string_view method, std::string_view name,
                                    PyObject* value) {
    if (type != PyExc_TypeError) return {};
    if (method == "derivatives") return bind::time_first_hint(name, value);
    if (method.empty() && name == "temperature_solver")
        return bind::code_not_name_hint(name, "temperature_solver_type", value, mode_names, 0);
    return {};
}

namespace {

using Self = ReactorBase;
const bind::Field fields[] = {RB_FIELDS(BIND_ROW)};
BIND_METHOD_TABLES(RB_METHODS)

PyGetSetDef props[] = {
    bind::prop<&ReactorBase::get_temperature_solver_type, &ReactorBase::set_temperature_solver_type,
               "temperature_solver_type">(),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

bind::ClassSpec& ReactorBase::spec() {
    static bind::ClassSpec s = bind::define<ReactorBase>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .props = props,
        .init = bind::Init<&ReactorBase::init_impl, "soot_gas">::init,
        .checksums = {0xcd63a4c, 0xf86adfc, 0x037e769},
    });
    return s;
}

// ============================================================== evaluation

namespace rx {

std::string setup_hint(PyObject* type, int code, double T, double P, bool reads_P) {
    // The gas object's own error, not an error of the module or the interpreter's recursion.
    if (!PyType_IsSubtype((PyTypeObject*)type, (PyTypeObject*)PyExc_RuntimeError) ||
        PyType_IsSubtype((PyTypeObject*)type, (PyTypeObject*)PyExc_RecursionError) ||
        PyType_IsSubtype((PyTypeObject*)type, (PyTypeObject*)PyExc_NotImplementedError))
        return {};
    // !(T > 0) also catches NaN; with a valid mode the bad temperature is not blamed on the mode,
    // so no hint is given.
    if (!(T > 0.0)) {
        if (code >= PROFILE_LENGTH && code <= ISOTHERMAL) return {};
        return "temperature_solver is " + std::to_string(code) +
               ", which is no temperature mode, so the attribute T (0 K until set) is taken; give one of the codes "
               "0 (profile_length), 1 (profile_time), 2 (energy_equation), 3 (isothermal), or the name in "
               "temperature_solver_type";
    }
    // The plug-flow and stirred reactors pass reads_P as true; the constant-volume reactor passes
    // false.
    if (reads_P && P == 0.0) return "P is not set (0 until assigned); set reactor.P in Pa, for example gas.P";
    return {};
}

// ------------------------------------------------------------------ gas

Gas::Gas(const bind::Typed<CSootGas>& field, const char* first_use)
    : obj(field.hold()), g(field.o), exact(field.o && bind::own_bodies<CSootGas, bind::Kin::exact>(field.o)) {
    // Fails on a None gas, naming first_use.
    if (!g) none_has_no(first_use);
}

void Gas::update_thermo_TPUY(double T, double P, PyObject* UY) {
    g->update_thermo_TPUY(T, P, bind::Arg<bind::NDArray>::from(UY, "UY"));
}
void Gas::update_thermo_TDUY(double T, double D, PyObject* UY) {
    g->update_thermo_TDUY(T, D, bind::Arg<bind::NDArray>::from(UY, "UY"));
}
void Gas::update_transport() { g->update_transport(); }

namespace {
Name n_rho("rho"), n_MW_array("MW_array"), n_w_array("w_array"), n_Y_array("Y_array"),
    n_h_mass_total("h_mass_total"), n_h_mol_array("h_mol_array"), n_u_mol_array("u_mol_array"),
    n_u_mass_total("u_mass_total"), n_cv_mass("cv_mass"), n_cp_mass("cp_mass");
}  // namespace

// Exposes the production rates scaled by 1000: a view of w_array when the gas is not exact,
// otherwise the raw rates multiplied into the caller's buffer.
Rates::Rates(Gas& w, std::vector<double>& scaled) {
    if (!w.exact) {
        arr_ = w.w_array();
        view_.emplace(arr_.get());
        return;
    }
    raw_ = w.g->gas_net_production_rates();
    bind::F64Span r;
    if (bind::plain_f64(raw_.get(), false, r)) {
        scaled.resize((size_t)r.n);
        double* out = scaled.data();
        // For example, a raw rate of 2.5 becomes 2500.0.
        for (Py_ssize_t i = 0; i < r.n; ++i) out[i] = r[i] * 1000.0;
        bool overflow = false;
        for (Py_ssize_t i = 0; i < r.n && !overflow; ++i)
            overflow = std::fabs(out[i]) > DBL_MAX && std::fabs(r[i]) <= DBL_MAX;
        if (!overflow) {
            data_ = scaled.data();
            n_ = r.n;
            return;
        }
    }
    // Also reached when the raw rates are not a plain float64 array.
    obj();
    view_.emplace(arr_.get());
}

PyObject* Rates::obj() {
    // Computed at most once and cached in arr_.
    if (!arr_) arr_ = Ref::steal(PyNumber_Multiply(raw_.get(), bind::py(1000).get()));
    return arr_.get();
}

// Each property reads the C++ getter when exact and the Python attribute otherwise.
#define RX_GAS_PROP(name)                                      \
    Ref Gas::name() {                                          \
        if (exact) return g->get_##name();                     \
        return bind::getattr(obj.get(), n_##name);             \
    }
RX_GAS_PROP(rho)
RX_GAS_PROP(MW_array)
RX_GAS_PROP(w_array)
RX_GAS_PROP(Y_array)
RX_GAS_PROP(h_mass_total)
RX_GAS_PROP(h_mol_array)
RX_GAS_PROP(u_mol_array)
RX_GAS_PROP(u_mass_total)
RX_GAS_PROP(cv_mass)
RX_GAS_PROP(cp_mass)
#undef RX_GAS_PROP

// ---------------------------------------------------------------- model

Model::Model(const bind::Typed<CSootWrapper>& wrapper) : base(nullptr) {
    // Without a wrapper, raises naming soot_model and telling the caller to call set_soot_wrapper
    // first.
    if (!wrapper) none_has_no("soot_model", "the reactor has no soot wrapper; call set_soot_wrapper(soot_wrapper) first");
    obj = wrapper->soot_model.hold();
    base = wrapper->soot_model.o;
    if (!base) none_has_no("n_eqns", no_particle_model);
}

int Model::n_eqns() const { return base->n_eqns; }
Ref Model::w_scrub() const { return base->w_scrub.hold(); }

void set_vars_from(PyObject* model, PyObject* y, Py_ssize_t from) {
    using M = CMonodisperseSootModel;
    using D = bind::Dispatch<&M::set_vars_impl>;
    Ref hold = Ref::borrow(model);
    bind::F64Span v;
    // The fast path needs the model's own set_vars body, a plain float64 y and 0 ≤ from ≤ length;
    // any other case slices y in Python.
    if (bind::own_bodies<M>(model, M::MID_set_vars) && bind::plain_f64(y, true, v) && from >= 0 && from <= v.n) {
        // The tail keeps y's stride: length 59 and from = 55 give four entries, starting at
        // element 55.
        bind::F64Span tail{v.data + from * v.stride, v.n - from, v.stride};
        D::run(reinterpret_cast<M*>(model), M::MID_set_vars, bind::DoubleBuf(y, tail));
        return;
    }
    Ref t = slice(y, from);
    M::held::set_vars(model, t.get());
}

// ---------------------------------------------------------- state vector

void Frame::check(std::initializer_list<std::pair<const char*, int64_t>> named, bool rho) const {
    const Py_ssize_t ny = bind::length(y);
    // Mirrors Python's message for assigning into None.
    if (R.get() == Py_None) bind::raise(PyExc_TypeError, "'NoneType' object does not support item assignment");
    const Py_ssize_t nr = bind::length(R.get());
    // Each offset must index both the state vector and the result array.
    auto offset = [&](const char* name, int64_t v) {
        if (v < 0 || v >= ny)
            bind::raisef(PyExc_IndexError, "%s = %lld lies outside the state vector of length %zd", name,
                         (long long)v, ny);
        if (v >= nr)
            bind::raisef(PyExc_IndexError, "%s = %lld lies outside the result array of length %zd", name,
                         (long long)v, nr);
    };
    // The density offset is checked only when the caller asks for it.
    if (rho) offset("rho_offset", rho_offset);
    for (auto [name, v] : named) offset(name, v);
    offset("T_offset", T_offset);
    // The two blocks are slices: their offsets are read as Python reads a slice's bounds.
    if (bind::bound(soot_offset, ny) < bind::bound(Y_offset, ny))
        bind::raisef(PyExc_IndexError, "species block from Y_offset = %lld to soot_offset = %lld is empty or reversed",
                     (long long)Y_offset, (long long)soot_offset);
    // The soot block of n_eqns entries starting at soot_offset must fit in both arrays.
    solvers::needs_room("state vector", ny, "soot_offset", soot_offset, "n_eqns", n_eqns);
    solvers::needs_room("result array", nr, "soot_offset", soot_offset, "n_eqns", n_eqns);
}

// The gas mass taken up by soot, Σ_k ω̇_s,k·W_k, with the sum routine (sum_product or np_dot)
// chosen by the caller.
double Frame::soot_mass_uptake(Gas& w, double (*sum)(PyObject*, PyObject*)) {
    Ref ws = m.w_scrub(), W = w.MW_array();
    return sum(ws.get(), W.get());
}

// ----------------------------------------------------------- arithmetic

Ref add(PyObject* a, PyObject* b) { return Ref::steal(PyNumber_Add(a, b)); }
Ref sub(PyObject* a, PyObject* b) { return Ref::steal(PyNumber_Subtract(a, b)); }
Ref mul(PyObject* a, PyObject* b) { return Ref::steal(PyNumber_Multiply(a, b)); }
Ref div(PyObject* a, PyObject* b) { return Ref::steal(PyNumber_TrueDivide(a, b)); }

// 53 species with Y_offset = 2 give a soot_offset of 55; the sum must convert to a 64-bit index.
int64_t soot_start(const bind::Typed<CSootGas>& soot_gas, int64_t Y_offset) {
    Ref gas = soot_gas.hold();
    Ref n = bind::getattr(gas.get(), n_n_species);
    Ref s = add(n.get(), bind::py(Y_offset).get());
    return bind::as_index64(s.get());
}

// The exact path reads the slot directly; otherwise the attribute lookup sees any Python-level
// rho_offset.
int64_t member_offset(PyObject* self, const bind::Opt& slot, bool exact) {
    if (exact) {
        Ref v = slot.value(self, "rho_offset");
        return bind::as_index64(v.get());
    }
    Ref v = bind::getattr(self, n_rho_offset);
    return bind::as_index64(v.get());
}

}  // namespace rx

}  // namespace pyrandel
