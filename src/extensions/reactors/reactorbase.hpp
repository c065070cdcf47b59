// ReactorBase: what the modular reactor right-hand sides share. It holds the gas
// and soot wrappers, the temperature mode and profile, and sizes the soot,
// source-term and result arrays. The subclasses add their state-vector layout
// (offset fields) and `derivatives(t, y)`.
#pragma once

#include <optional>

#include "../../binding/cls.hpp"
#include "../../solvers/state.hpp"

namespace pyrandel {

struct CSootGas;
struct CSootWrapper;
struct CSootModelBase;
struct CMonodisperseSootModel;

#define RB_FIELDS(F)                               \
    F(bind::Array, combined_dy_dz, HIDDEN)         \
    F(bind::Array, temperature_profile, RO)        \
    F(int, temperature_solver, RW)                 \
    F(bind::Typed<CSootGas>, soot_gas, RW)         \
    F(bind::Typed<CSootWrapper>, soot_wrapper, RW)

// The fields the subclasses declare in the same runs: the layout offsets with
// temperature (K) and pressure (Pa); the values of the last evaluation of a
// reactor integrated over time.
#define RX_LAYOUT_FIELDS(F)                  \
    F(int64_t, T_offset, RW)                 \
    F(int64_t, Y_offset, RW)                 \
    F(int64_t, soot_offset, RW)              \
    F(double, T, RW)                         \
    F(double, P, RW)

#define RX_TIME_FIELDS(F)                    \
    F(double, z, RO)                         \
    F(double, rho, RO)                       \
    F(double, phi, RO)                       \
    F(double, restime, RO)                   \
    F(double, drho_dt, RO)                   \
    F(double, dT_dt, RO)                     \
    F(double, removed_gas_mass, RO)          \
    F(bind::Array, dY_dt, RO)                \
    F(bind::Array, dsoot_dt, RO)             \
    F(bind::Array, soot_array, RW)           \
    F(bind::Array, source_term_array, RW)

#define RB_METHODS(M)                                                                              \
    M(set_soot_wrapper, "soot_wrapper", nullptr, void, (PyObject * soot_wrapper))                \
    M(_reset, "", nullptr, void, ())                                                             \
    M(set_fix_temperature_profile, "fixed_profile", nullptr, void, (bind::NDArray fixed_profile))

struct ReactorBase {
    PyObject_HEAD
    // The result array of `derivatives` (not an attribute); the two-row temperature
    // profile (abscissa, K); the temperature mode (TEMPERATURE_SOLVERS); the wrappers.
    RB_FIELDS(BIND_DECLARE)
    std::vector<double> rates_;  // not a field: the storage of rx::Rates

    BIND_CLASS(ReactorBase)
    BIND_METHODS(RB_METHODS)

    void init_impl(PyObject* soot_gas);
    // Only `derivatives` names a set-up step it misses (rx::setup_hint).
    static constexpr bool explains(std::string_view method) { return method == "derivatives"; }
    // A right-hand side called as f(y, t), or the temperature mode's code given its
    // name; the binding adds it to the refusal.
    static std::string value_hint(const ReactorBase&, PyObject* type, std::string_view method, std::string_view name,
                                  PyObject* value);

    bind::Ref get_temperature_solver_type();
    void set_temperature_solver_type(PyObject* v);
};

// ------------------------------------------------- pieces of one evaluation

namespace rx {

using bind::Ref;

enum Mode { PROFILE_LENGTH = 0, PROFILE_TIME = 1, ENERGY_EQUATION = 2, ISOTHERMAL = 3 };

// The set-up step a `derivatives` failing in the gas object (Cantera's
// "temperature must be positive", "density must be positive") most likely
// misses: a temperature code that is no mode, so that the attribute T (0 K until
// set) is taken, or, where the reactor hands its P to the gas (`reads_P`), P
// never assigned.
std::string setup_hint(PyObject* type, int code, double T, double P, bool reads_P);
template <class R>
std::string setup_hint(const R& r, PyObject* type, bool reads_P) {
    return setup_hint(type, r.temperature_solver, r.T, r.P, reads_P);
}

// The gas wrapper of one evaluation, held: its methods and properties by
// name unless it is exactly a CSootGas (methods go through the dispatcher,
// which honours Python overrides).
struct Gas {
    Ref obj;
    CSootGas* g;      // an instance of CSootGas or of a subclass
    bool exact;       // exactly CSootGas: properties read without a lookup
    explicit Gas(const bind::Typed<CSootGas>& field, const char* first_use);

    void update_thermo_TPUY(double T, double P, PyObject* UY);
    void update_thermo_TDUY(double T, double D, PyObject* UY);
    void update_transport();
    Ref rho();
    Ref MW_array();
    Ref w_array();
    Ref Y_array();
    Ref h_mass_total();
    Ref h_mol_array();
    Ref u_mol_array();
    Ref u_mass_total();
    Ref cv_mass();
    Ref cp_mass();
};

// Net production rates in mol/(m3 s) as `w_array` gives them. Of an exact
// CSootGas the gas object's own array (kmol) is read and each element scaled
// here as NumPy's `rates * 1000` computes it, without a new array; a product
// that overflows (NumPy warns there) or rates that are no plain float64 array
// make the array the NumPy way at once. No Python code runs between making and
// reading the values, which live in the reactor's `storage`.
class Rates {
    Ref raw_, arr_;
    std::optional<bind::F64> view_;
    double* data_ = nullptr;
    Py_ssize_t n_ = 0;

public:
    Rates(Gas& w, std::vector<double>& storage);
    bool ok() const { return view_ ? view_->ok() : true; }
    Py_ssize_t size() const { return view_ ? view_->size() : n_; }
    bind::F64Span span() const {
        return view_ ? view_->span() : bind::F64Span{reinterpret_cast<char*>(data_), n_, sizeof(double)};
    }
    // The `w_array` object itself (made now when only its values were).
    PyObject* obj();
};

// The particle model read from the soot wrapper's field and held for one
// evaluation: its number of equations and scrubbing array read directly. Its
// steps are the layer's held calls (CSootModelBase::held, CMonodisperseSootModel::held).
struct Model {
    Ref obj;
    CSootModelBase* base;
    explicit Model(const bind::Typed<CSootWrapper>& wrapper);

    PyObject* get() const { return obj.get(); }
    int n_eqns() const;
    Ref w_scrub() const;
};

// set_vars(y[from:]) of the particle model: the monodisperse model's own body
// reads the state vector in place.
void set_vars_from(PyObject* model, PyObject* y, Py_ssize_t from);

// NumPy's behaviour, as the reactors use it: `y[a:b]`, `result[a:b] = v`,
// `result[i] = v`, `np.sum(a * b)`, `np.dot(a, b)`, plain float64 vectors.
using bind::assign;
using bind::F64;
using bind::np_dot;
using bind::set_entry;
using bind::slice;
using bind::sum_product;
using Layout = solvers::StateVector;

// Interpreter arithmetic on objects (NumPy arrays and their elements, floats).
Ref add(PyObject* a, PyObject* b);
Ref sub(PyObject* a, PyObject* b);
Ref mul(PyObject* a, PyObject* b);
Ref div(PyObject* a, PyObject* b);

// `rho_offset`, an instance member read by attribute name.
int64_t member_offset(PyObject* self, const bind::Opt& slot, bool exact);

// The frame of a `derivatives` call, as every one opens: the state vector
// held, the particle model and the result array read, the layout read once
// (the density offset by attribute name where the reactor reads it so) and
// checked against both before any work: every named offset inside both, the
// species block in order, room for the soot block.
struct Frame {
    Ref held;
    PyObject* y;
    Model m;
    Ref R;  // the result array
    int n_eqns;
    int64_t rho_offset, T_offset, Y_offset, soot_offset;

    template <class C>
    Frame(C* self, PyObject* y_, std::initializer_list<std::pair<const char*, int64_t>> named,
         const bind::Opt* rho_by_name = nullptr)
        : held(Ref::borrow(y_)), y(y_), m(self->soot_wrapper), R(self->combined_dy_dz.hold()), n_eqns(m.n_eqns()),
          rho_offset(rho_by_name ? member_offset((PyObject*)self, *rho_by_name, bind::own_bodies<C, bind::Kin::exact>(self)) : -1),
          T_offset(self->T_offset), Y_offset(self->Y_offset), soot_offset(self->soot_offset) {
        check(named, rho_by_name);
    }
    void check(std::initializer_list<std::pair<const char*, int64_t>> named, bool rho) const;

    // ṁ_soot = Σ_k ω̇_s,k·W_k (kg/(m3 s)), the gas mass soot takes up, by NumPy's
    // sum of the products or by its dot product (they round differently).
    double soot_mass_uptake(Gas& w, double (*sum)(PyObject*, PyObject*));
};

// ----------------------------------------------------------------- balances

// An operand of a balance's general route (an array, an element, a float):
// its operators are NumPy's own arithmetic, through the interpreter. A balance
// is written once over its number type and runs on doubles, element by
// element, or on these, whole arrays at a time: one NumPy call per operation,
// in the order the text states them. C++ leaves open which operand of an
// operator is computed first, so where both are operations the text names
// the first one as a value of its own.
struct Num {
    Ref r;
    Num(Ref v) : r(std::move(v)) {}
    Num(PyObject* o) : r(Ref::borrow(o)) {}
    Num(double v) : r(bind::py(v)) {}
    friend Num operator+(const Num& a, const Num& b) { return add(a.r.get(), b.r.get()); }
    friend Num operator-(const Num& a, const Num& b) { return sub(a.r.get(), b.r.get()); }
    friend Num operator*(const Num& a, const Num& b) { return mul(a.r.get(), b.r.get()); }
    friend Num operator/(const Num& a, const Num& b) { return div(a.r.get(), b.r.get()); }
};

// A vector operand: the object, and its view when it is a plain float64 vector.
struct Vector {
    PyObject* o;
    F64 v;
    explicit Vector(const Ref& a) : o(a.get()), v(a.get()) {}
};

// Per operand kind: whether it can run element by element over n entries, its
// entries (a span, read in place) and the whole operand.
inline bool fits(const Vector& a, Py_ssize_t n) { return a.v.ok() && a.v.size() == n; }
inline bool fits(const Rates& a, Py_ssize_t n) { return a.ok() && a.size() == n; }
inline bool fits(double, Py_ssize_t) { return true; }
inline bind::F64Span entries(const Vector& a) { return a.v.span(); }
inline bind::F64Span entries(const Rates& a) { return a.span(); }
inline double entries(double a) { return a; }
inline double entry(const bind::F64Span& a, Py_ssize_t i) { return a[i]; }
inline double entry(const double* a, Py_ssize_t i) { return a[i]; }
inline double entry(double a, Py_ssize_t) { return a; }
inline bool packed(const bind::F64Span& a) { return a.stride == sizeof(double); }
inline bool packed(double) { return true; }
inline const double* packed_values(const bind::F64Span& a) { return reinterpret_cast<const double*>(a.data); }
inline double packed_values(double a) { return a; }
inline Num whole(const Vector& a) { return a.o; }
inline Num whole(Rates& a) { return a.obj(); }
inline double whole(double a) { return a; }

// The per-element loop, on values held here: no store into the result can
// change them.
template <class O, class B, class... V>
void each(O out, Py_ssize_t n, B balance, V... v) {
    for (Py_ssize_t i = 0; i < n; ++i) out[i] = balance(entry(v, i)...);
}

// result[from:to] = balance(operands...), the block as Python's slice finds it. The route is
// taken here: element by element on doubles when the result and every vector
// operand are plain float64 vectors of the block's length (on packed doubles
// when all are contiguous; NumPy's floating-point reports through FpWatch),
// else NumPy's arithmetic on the whole operands and NumPy's slice assignment.
// The block is found in the array as it is now: Python code (an override of the
// model's `update`) may have resized it since the offsets were checked.
template <class B, class... A>
void fill(PyObject* result, Py_ssize_t from, bind::End to, B balance, A&&... a) {
    F64 o(result, true);
    const bind::Block b = bind::block(o.ok() ? o.size() : 0, from, to);
    const Py_ssize_t n = b.n;
    if (!o.ok() || !(fits(a, n) && ...)) return assign(result, from, to, balance(whole(a)...).r.get());
    bind::FpWatch fp;
    const bind::F64Span block{o.span().data + b.start * o.span().stride, n, o.span().stride};
    if (packed(block) && (packed(entries(a)) && ...))
        each(reinterpret_cast<double*>(block.data), n, balance, packed_values(entries(a))...);
    else
        each(block, n, balance, entries(a)...);
    fp.report();
}

// The species of a gas that gives mass to soot, along a plug flow (per dz) or
// in a closed volume (per dt, with u = 1):
//   dY_k/dz = ((ω̇_k + ω̇_s,k)·W_k − Y_k·ṁ_soot)/(ρu)
// ω̇_k the gas and ω̇_s,k the scrubbing production rates (mol/(m3 s)), W_k the
// molar masses (kg/mol), ṁ_soot as above.
inline constexpr auto species_balance = [](auto wdot, auto wdot_s, auto W, auto Y, double mdot_soot, double rho_u) {
    const auto produced = wdot + wdot_s;
    const auto lost = Y * mdot_soot;
    return (produced * W - lost) / rho_u;
};

// Where the soot block starts: `soot_gas.n_species + Y_offset`.
int64_t soot_start(const bind::Typed<CSootGas>& soot_gas, int64_t Y_offset);

}  // namespace rx

}  // namespace pyrandel
