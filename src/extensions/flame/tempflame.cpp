/*
 * CTempFlameSolver marches four soot values along fixed flame profiles. init_impl binds the gas
 * wrapper, flame, particle model and grid, sizes the native profiles and NumPy system arrays, and
 * seeds the soot values and inflow values from the model's floors. solve_impl fills the profiles,
 * then runs march_step n_time_steps times through Store, which maps the generic march's reads and
 * writes onto this object's fields. evaluate updates the gas and model at one point and returns
 * the diffusion coefficient. solves runs each step's four tridiagonal solves, either sharing one
 * elimination or going one call per system.
 */
#include "tempflame.hpp"

#include <optional>

#include "gridmarch.hpp"

namespace pyrandel {

using bind::Name;
using bind::Ref;
using bind::at;
using namespace flame;
using C = CTempFlameSolver;

BIND_TYPE_OBJECT(CTempFlameSolver)

namespace {

using Fd = Fields<C>;

Name n_w_scrub_member("w_scrub");

using VecMember = bind::Vec<double> C::*;

}  // namespace

// -------------------------------------------------------------- constructor

std::string C::error_hint(const C& s, PyObject* type, std::string_view method) {
    // A non-empty march hint takes precedence; otherwise only AttributeError gets the argument
    // advice below.
    if (const char* h = march_hint(s.march_log, type, method, s.mdot_left); *h) return h;
    if (type != PyExc_AttributeError) return {};
    PyObject* m = s.soot_model.get();
    // The soot wrapper is checked before the classic family, so a wrapper always gets the wrapper
    // message.
    if (PyObject_TypeCheck(m, &CSootWrapper::type))
        return "soot_model must be the particle model, not the soot wrapper: pass soot_wrapper.soot_model "
               "(CTempFlameSolverOpt, CFVSolver and CFDSolver take the soot wrapper)";
    if (bind::in_family(m, "classic"))
        return "soot_model must be a particle model (CSootModelBase); a classic CSootModel goes to CFlameSolver "
               "or CFlameSolverOpt";
    return {};
}

void C::init_impl(PyObject* soot_gas_, PyObject* flame_, PyObject* grid, PyObject* soot_model_) {
    march_log.start();
    soot_gas.set(soot_gas_);
    flame.set(flame_);
    soot_model.set(soot_model_);
    native_grid(this, grid);
    const Py_ssize_t n = n_points;
    dt = 1e-5;
    n_time_steps = 9000;
    {
        // n_species is read as an attribute, so any gas object offering that name works.
        Ref ns = bind::getattr(Ref::borrow(soot_gas_).get(), n_n_species);
        n_species = bind::as_int(ns.get());
    }
    P = constants.P_atm_const;
    // The six native profile vectors get one entry per grid point.
    for (VecMember m : {&C::rho, &C::mu, &C::T, &C::u_th, &C::u_gas, &C::u}) (this->*m).resize((size_t)n);
    X = species_by_point_zeros(n_species, n_points);
    {
        Ref w = species_by_point_zeros(n_species, n_points);
        // Stored through setattr on the instance, the same name update_w_scrub_impl later reads
        // back for its destination.
        bind::setattr((PyObject*)this, n_w_scrub_member, w.get());
    }
    // A tridiagonal system of n rows has n - 1 entries above and below the main diagonal.
    upper = bind::zeros(n - 1);
    diag = bind::zeros(n);
    lower = bind::zeros(n - 1);
    for (auto m : Fd::B) this->*m = bind::zeros(n);
    auto model = [&] { return Ref::borrow(soot_model_); };
    // The model's floors give the starting soot values in the arrays and at both inflow ends.
    floors_into_arrays(this, n, model);
    floors_into_inflow(this, model, {Fd::left, Fd::right});
    mdot_left = 0.0;
    mdot_right = 0.0;
    boundary_type_right = 0;
}

// The grid property is a list built from z.
Ref C::get_grid() { return bind::list_of(z); }

// ---------------------------------------------------------------- marching

void C::profiles() { native_profiles(this, true); }

// The gas wrapper and the particle model at point i, then the diffusion
// coefficient; each object is read from its field at each call (a callback may
// replace it).
double C::evaluate(Py_ssize_t i, Ref& scratch) {
    {
        const double Ti = T[i];
        // X is re-held at each call, so a replacement X array set by a callback is the one read.
        Ref col = column(X.hold().get(), i);
        CSootGas::held::update_thermo_TPX(soot_gas, Ti, P, col.get());
    }
    CSootGas::held::update_transport(soot_gas);
    {
        double v[4];
        // The four soot values at point i, one from each current-level array, are packed for
        // set_vars; scratch carries the same array across points and steps.
        for (int k = 0; k < 4; ++k) v[k] = bind::item((this->*Fd::Vn[k]).hold().get(), i);
        set_vars(soot_model, v, scratch);
    }
    CSootModelBase::held::update(soot_model);
    Ref D = CMonodisperseSootModel::held::diffusion_coefficient(soot_model);
    // The model's diffusion coefficient must convert to a double, or this raises.
    return bind::as_double(D.get());
}

// Native profiles, the system and the soot values in NumPy arrays (float64
// only); NumPy's arithmetic at the inlets, a zero divisor raising elsewhere.
struct C::Store {
    C* s;
    // A reference to solve_impl's local Ref, so one scratch array serves the whole solve.
    Ref& scratch;
    using In = NumpyDiv;
    using Out = CheckedDiv;
    using Div = CheckedDiv;
    using EndWatch = FpWatch;
    using RowWatch = NoWatch;
    using TermWatch = FpWatch;
    // by_spacing selects the march's spacing-based form of the rows.
    static constexpr bool by_spacing = true;
    double evaluate(Py_ssize_t i) { return s->evaluate(i, scratch); }
    double rho(Py_ssize_t i) const { return s->rho[i]; }
    double u(Py_ssize_t i) const { return s->u[i]; }
    double dz(Py_ssize_t i) const { return s->dz[i]; }
    double V(int v, Py_ssize_t i) const { return bind::item((s->*Fd::Vn[v]).hold().get(), i); }
    double in_left(int v) const { return s->*Fd::left[v]; }
    double in_right(int v) const { return s->*Fd::right[v]; }
    void diag(Py_ssize_t i, double x) { put(s->diag.hold().get(), i, x, "diag"); }
    void upper(Py_ssize_t i, double x) { put(s->upper.hold().get(), i, x, "upper"); }
    void lower(Py_ssize_t i, double x) { put(s->lower.hold().get(), i, x, "lower"); }
    // Row j's subdiagonal entry lives one slot lower: for j = 1 it goes to lower[0], while diag
    // and upper use index 1.
    void row(Py_ssize_t j, const Row& r) {
        lower(j - 1, r.lower);
        diag(j, r.diag);
        upper(j, r.upper);
    }
    void B(int v, Py_ssize_t i, double x) { put((s->*Fd::B[v]).hold().get(), i, x, Fd::B_names[v]); }
    Ref rho_object(Py_ssize_t, double rho_j) const { return bind::py(rho_j); }
    // Converts a Python number produced by the march back to a double before storing it.
    void B_object(int v, Py_ssize_t j, PyObject* x) { B(v, j, bind::as_double(x)); }
    Ref source(int v) const { return source_of<CMonodisperseSootModel>(s->soot_model, v); }
    void solves() { s->solves(); }
    void advance() {
        // Each current-level field is rebound to the new-level array, so afterwards the two fields
        // refer to the same arrays.
        for (int v = 0; v < 4; ++v) s->*Fd::Vn[v] = (s->*Fd::Vn1[v]).hold();
    }
};

// The four systems of a step share their three diagonals. Unless solve_TDMA is
// overridden, they share one elimination too; where a solution array overlaps
// an input array, or a buffer does not fit, each system is solved on its own,
// in turn, as four calls would do.
void C::solves() {
    // With a Python override, each system goes by name. The holds are taken afresh on every pass,
    // so the override sees the current field objects.
    if (!bind::own_bodies<C>(this, MID_solve_TDMA)) {
        for (int v = 0; v < 4; ++v) {
            Ref a = lower.hold(), b = diag.hold(), c = upper.hold(), d = (this->*Fd::B[v]).hold(),
                x = (this->*Fd::Vn1[v]).hold();
            bind::call_method((PyObject*)this, n_solve_TDMA, a.get(), b.get(), c.get(), d.get(), x.get());
        }
        return;
    }
    auto one_by_one = [&] {
        for (int v = 0; v < 4; ++v) {
            Ref a = lower.hold(), b = diag.hold(), c = upper.hold(), d = (this->*Fd::B[v]).hold(),
                x = (this->*Fd::Vn1[v]).hold();
            solve_TDMA_with(a.get(), b.get(), c.get(), d.get(), x.get());
        }
    };
    // Eleven holds: lower, diag and upper at 0 to 2, the four right sides at 3 to 6, and the four
    // solution arrays at 7 to 10.
    Ref held[11] = {lower.hold(), diag.hold(), upper.hold()};
    for (int v = 0; v < 4; ++v) {
        held[3 + v] = (this->*Fd::B[v]).hold();
        held[7 + v] = (this->*Fd::Vn1[v]).hold();
    }
    std::optional<bind::DoubleBuf> buf[11];
    // If any buffer request fails, the error is swallowed and the systems are solved one by one
    // instead.
    if (!bind::quietly([&] {
            for (int i = 0; i < 11; ++i) buf[i].emplace(held[i].get(), "buffer");
        }))
        return one_by_one();
    const Py_ssize_t n = buf[3]->size();
    // n is the first right side's length. For n = 5, lower and upper need at least 4 entries, diag
    // at least 5, every right side exactly 5, and every solution at least 5.
    bool fits = n > 0 && buf[0]->size() >= n - 1 && buf[2]->size() >= n - 1 && buf[1]->size() >= n;
    for (int v = 0; v < 4; ++v) fits = fits && buf[3 + v]->size() == n && buf[7 + v]->size() >= n;
    // A solution array sharing memory with any diagonal or right side would be overwritten while
    // it is still being read.
    for (int o = 7; fits && o < 11; ++o)
        for (int i = 0; i < 7; ++i)
            if (buf[o]->overlaps(*buf[i])) fits = false;
    if (!fits) {
        // The buffers are released before the per-system path requests the same arrays again.
        for (auto& b : buf) b.reset();
        return one_by_one();
    }
    bind::traced(spec(), MID_solve_TDMA, [&] {
        // The diagonals are copied once for all four systems; d is recopied for each one.
        std::vector<double> a = buffer_values(*buf[0]), b = buffer_values(*buf[1]), c = buffer_values(*buf[2]), d;
        four_solves<CheckedDiv, NoWatch>(
            a, b, c, [&](int v) -> const std::vector<double>& { return d = buffer_values(*buf[3 + v]); }, buffer_oob,
            [](auto run) { run(); },
            [&](int v, const std::vector<double>& x, size_t) {
                // Only the first n entries of each solution array are written; any extra entries
                // stay as they were.
                for (Py_ssize_t i = n; i-- > 0;) buf[7 + v]->at(i) = x[(size_t)i];
            });
    }, this);
}

void C::solve_impl() {
    const double dt_ = dt;
    const int steps = n_time_steps;
    // Profiles are filled even when there are no steps.
    profiles();
    if (steps >= 1) {
        Ref scratch;
        StepCount count(march_log, dt_);
        // made is set to k after each step's increment, so it counts completed steps. After step 0
        // finishes, made is 1.
        for (long k = 0; k < steps; ++k, count.made = k) march_step(Store{this, scratch}, k, dt_);
    }
    // The march check runs even when steps < 1 skipped the loop.
    check_march(march_log, dt_, steps, z, u_gas);
}

void C::update_w_scrub_impl() {
    // Reads the temperature per point and the current particle model, takes that model's w_scrub
    // from its field or attribute, and writes into the instance's w_scrub attribute.
    w_scrub_columns(
        this, [this](Py_ssize_t i) { return T[i]; }, [this] { return soot_model.hold(); },
        [](Ref m) {
            return bind::field_or_attr<CMonodisperseSootModel>(m.get(), &CMonodisperseSootModel::w_scrub,
                                                                n_w_scrub_member);
        },
        [this] { return bind::getattr((PyObject*)this, n_w_scrub_member); });
}

// Thomas algorithm into x; the caller's a, b, c and d keep their values.
void C::solve_TDMA_impl(bind::DoubleBuf a, bind::DoubleBuf b, bind::DoubleBuf c, bind::DoubleBuf d,
                        bind::DoubleBuf x) {
    const Py_ssize_t n = d.size();
    // The inputs are copied into vectors, so the caller's a, b, c and d arrays are never written.
    std::vector<double> r = thomas_checked<CheckedDiv>(buffer_values(a), buffer_values(b), buffer_values(c), buffer_values(d), buffer_oob);
    // The loop runs downward, so a short x is reported at i = n - 1 before any entry is written.
    for (Py_ssize_t i = n; i-- > 0;) {
        if (i >= x.size()) buffer_oob(i, x.size());
        x.at(i) = r[(size_t)i];
    }
}

// ------------------------------------------------------------------ tables

namespace {

using Self = C;
const bind::Field fields[] = {CTFS_FIELDS(BIND_ROW)};
BIND_METHOD_TABLES(CTFS_METHODS)

PyGetSetDef props[] = {
    bind::prop<&C::get_grid, "grid">(),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

bind::ClassSpec& C::spec() {
    // Built once, on the first call, and shared by every later call.
    static bind::ClassSpec s = bind::define<C>({.fields = fields,
                                                .methods = methods,
                                                .bodies = bodies,
                                                .props = props,
                                                .init = bind::Init<&C::init_impl, "soot_gas, flame, grid, soot_model">::init,
                                                .checksums = {0x1edfdb5, 0x2675e87, 0x00bab66}});
    return s;
}

}  // namespace pyrandel
