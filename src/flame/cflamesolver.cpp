/*
 * Classic flame solver that marches four soot variables along a fixed flame profile. The
 * constructor stores the gas, flame, soot model and grid, sizes every array from the grid length
 * and species count, and fills the current values with the model's floors. `solve` interpolates
 * the profiles and the thermophoretic velocity onto the grid. It then runs `n_time_steps` march
 * steps, each evaluating gas and model per point, assembling a tridiagonal system in A and B,
 * solving it once per variable into Vn1 and moving Vn1 into Vn.
 */
#include "cflamesolver.hpp"

#include "modelcalls.hpp"

namespace pyrandel {

using bind::Name;
using bind::Ref;
using namespace flame;

BIND_TYPE_OBJECT(CFlameSolver)

namespace {

using Fd = Fields<CFlameSolver>;
using Member = bind::Array CFlameSolver::*;

Name n_diff("diff");
Name n_hstack("hstack");
Name n_zeros_like("zeros_like");
Name n_zeros("zeros");
Name n_ones_like("ones_like");
Name n_diagonal("diagonal");

// Inflow values of the four variables in the slot order of Fd::Vn, Vn1 and B; Store returns the
// same value for both the left and the right end.
constexpr double CFlameSolver::* in_of[4] = {&CFlameSolver::N_agg_in, &CFlameSolver::N_pri_in,
                                             &CFlameSolver::C_tot_in, &CFlameSolver::H_tot_in};

}  // namespace

// -------------------------------------------------------------- constructor

std::string classic_soot_model_hint(PyObject* soot_model, PyObject* type) {
    // A hint only when an AttributeError was raised and the model passed belongs to the modular
    // family.
    if (type != PyExc_AttributeError || !bind::in_family(soot_model, "modular")) return {};
    return "soot_model must be a classic CSootModel; the modular framework's flame solvers are CTempFlameSolver "
           "(given the particle model) and CTempFlameSolverOpt, CFVSolver, CFDSolver (given the soot wrapper)";
}

std::string classic_order_hint(const char* cls, const char* params, PyObject* phase, PyObject* flame, PyObject* type,
                               std::string_view method) {
    // Fires only for an AttributeError in `__init__` where the phase lacks `species_names` but the
    // flame has it, the pattern of the two arguments given in swapped order.
    if (type != PyExc_AttributeError || method != "__init__" || bind::type_has(phase, solvers::n_species_names) ||
        !bind::type_has(flame, solvers::n_species_names))
        return {};
    return std::string(cls) + " takes (" + params + "): the gas object first, then the flame";
}

void CFlameSolver::init_impl(PyObject* phase, PyObject* flame_, PyObject* grid, PyObject* soot_model_) {
    march_log.start();
    gas = Ref::borrow(phase);
    flame = Ref::borrow(flame_);
    soot_model = Ref::borrow(soot_model_);
    z = Ref::borrow(grid);
    {
        // Read through the `grid` attribute of self (here `get_grid`, returning z), so z must
        // already be set; n_points is the first entry of its shape.
        Ref g = bind::getattr((PyObject*)this, n_grid);
        Ref shape = bind::getattr(g.get(), n_shape);
        Ref n0 = Ref::steal(PySequence_GetItem(shape.get(), 0));
        n_points = bind::as_int(n0.get());
    }
    {
        // dz is np.diff of the grid with its first entry repeated in front, giving n_points
        // entries: grid [0, 1, 3] gives diff [1, 2] and dz [1, 1, 2], so dz[j] = z[j] - z[j-1] for
        // j ≥ 1.
        Ref d = bind::np_call(n_diff, {grid});
        dz = d;
        Ref first = bind::element(d.get(), 0);
        Ref pair = bind::tuple_of({first.get(), d.get()});
        dz = bind::np_call(n_hstack, {pair.get()});
    }
    // Defaults of 2000 steps of 1e-05; both are plain fields and can be changed before `solve`.
    dt = 1e-05;
    n_time_steps = 2000;
    {
        Ref names = bind::getattr(Ref::borrow(phase).get(), n_species_names);
        n_species = (int)bind::length(names.get());
    }
    P = constants.P_atm_const;
    // Six grid-shaped arrays that `profiles` fills before marching.
    for (Member m : {&CFlameSolver::rho, &CFlameSolver::mu, &CFlameSolver::T, &CFlameSolver::u_th,
                     &CFlameSolver::u_gas, &CFlameSolver::u})
        this->*m = bind::np_call(n_zeros_like, {z.hold().get()});
    X = species_by_point_zeros(n_species, n_points);
    wdot_correction_soot = species_by_point_zeros(n_species, n_points);
    const Ref n = bind::py(n_points);
    const Ref square = bind::tuple_of({n.get(), n.get()});
    // A dense n×n matrix; `Store::row` and `Store::diag` write into it, and `solves` reads back
    // only its three diagonals.
    A = bind::np_call(n_zeros, {square.get()});
    for (Member m : Fd::B) this->*m = bind::np_call(n_zeros, {n.get()});
    for (int v = 0; v < 4; ++v) {
        this->*Fd::Vn[v] = bind::np_call(n_zeros, {n.get()});
        this->*Fd::Vn1[v] = bind::np_call(n_zeros, {n.get()});
    }
    // Each Vn[v] becomes the model's floor times a ones array, so the floor value is at every
    // point, multiplied with the floor object's own arithmetic.
    for (int v = 0; v < 4; ++v) {
        Ref floor = bind::getattr(Ref::borrow(soot_model_).get(), *floor_names[v]);
        Ref ones = bind::np_call(n_ones_like, {(this->*Fd::Vn[v]).hold().get()});
        this->*Fd::Vn[v] = Ref::steal(PyNumber_Multiply(floor.get(), ones.get()));
    }
    floors_into_inflow(this, [&] { return Ref::borrow(soot_model_); }, {in_of});
    // `solve_impl` checks mdot_left after marching and warns while it is still 0.
    mdot_left = 0.0;
    mdot_right = 0.0;
    boundary_type_right = 0;
}

Ref CFlameSolver::get_grid() { return z.hold(); }

// ---------------------------------------------------------------- marching

void CFlameSolver::profiles() {
    // Density, temperature, viscosity and gas velocity of the flame, interpolated onto z in this
    // order of destination fields.
    const Member dest[4] = {&CFlameSolver::rho, &CFlameSolver::T, &CFlameSolver::mu, &CFlameSolver::u_gas};
    PyObject* const* const src[4] = {&n_density.obj, &n_T.obj, &n_viscosity.obj, &n_velocity.obj};
    for (int k = 0; k < 4; ++k) {
        Ref zz = z.hold();
        this->*dest[k] = interp_profile(zz.get(), flame, *src[k]);
    }
    const Py_ssize_t n = n_points;
    // The thermophoretic velocity at j uses the point's mu, rho and T with the temperature step
    // T[j] - T[j-1] over dz[j]; point 0 has no left neighbour and copies point 1 afterwards.
    for (Py_ssize_t j = 1; j < n; ++j) {
        FpWatch fp;
        const double v = thermophoresis<NumpyDiv>(bind::item(mu, j), bind::item(rho, j), bind::item(T, j),
                                                  bind::item(T, j - 1), bind::item(dz, j));
        bind::set_item(u_th, j, v);
        fp.report();
    }
    bind::set_item(u_th, 0, bind::item(u_th, 1));
    {
        Ref a = u_gas.hold(), b = u_th.hold();
        // The convective velocity read by `Store::u` is the gas velocity plus the thermophoretic
        // velocity.
        u = Ref::steal(PyNumber_Add(a.get(), b.get()));
    }
    for (Py_ssize_t i = 0; i < n_species; ++i) {
        Ref zz = z.hold();
        Ref row = interp_species(zz.get(), flame, i);
        set_row(X, i, row.get());
    }
}

// The gas and the particle model at point i: state, gas properties, soot
// values; then the diffusion coefficient.
double CFlameSolver::evaluate(Py_ssize_t i, Ref& scratch, bool with_diffusion) {
    {
        // The gas state is set first, so the mean molecular weight read below belongs to point i.
        Ref g = gas.hold();
        Ref Ti = bind::element(T, i);
        Ref p = bind::py(P);
        Ref x = column(X, i);
        Ref tpx = bind::tuple_of({Ti.get(), p.get(), x.get()});
        bind::setattr(g.get(), n_TPX, tpx.get());
    }
    {
        Ref m = soot_model.hold();
        Ref Ti = bind::element(T, i);
        Ref p = bind::py(P);
        Ref r = bind::element(rho, i);
        Ref mu_i = bind::element(mu, i);
        Ref mw = bind::getattr(gas.hold().get(), n_mean_molecular_weight);
        Ref x = column(X, i);
        CSootModel::held::update_gas(m.get(), Ti.get(), p.get(), r.get(), mu_i.get(), mw.get(), x.get());
    }
    {
        Ref m = soot_model.hold();
        Ref objs[4];
        PyObject* o[4];
        double v[4];
        // The current values go to `update_solution` both as the array's element objects and as
        // doubles.
        for (int k = 0; k < 4; ++k) {
            objs[k] = bind::element(this->*Fd::Vn[k], i);
            o[k] = objs[k].get();
            v[k] = bind::as_double(o[k]);
        }
        update_solution(m.get(), v, o, scratch);
    }
    // Only `Store::evaluate` asks for diffusion; without it the result is 0.
    if (!with_diffusion) return 0.0;
    return diffus_coeff(soot_model);
}

// NumPy arrays, the system in the matrix A (its end couplings stay as they
// are), NumPy's arithmetic watched throughout.
struct CFlameSolver::Store {
    // Adapter that the generic `march_step` calls; rows are written whole by `row`, so `upper` and
    // `lower` ignore their values.
    CFlameSolver* s;
    Ref& scratch;
    using In = NumpyDiv;
    using Out = NumpyDiv;
    using Div = NumpyDiv;
    using EndWatch = FpWatch;
    using RowWatch = FpWatch;
    using TermWatch = FpWatch;
    static constexpr bool by_spacing = false;
    double evaluate(Py_ssize_t i) { return s->evaluate(i, scratch, true); }
    double rho(Py_ssize_t i) const { return bind::item(s->rho, i); }
    double u(Py_ssize_t i) const { return bind::item(s->u, i); }
    double dz(Py_ssize_t i) const { return bind::item(s->dz, i); }
    double V(int v, Py_ssize_t i) const { return bind::item(s->*Fd::Vn[v], i); }
    // Both ends see the same inflow value of variable v.
    double in_left(int v) const { return s->*in_of[v]; }
    double in_right(int v) const { return s->*in_of[v]; }
    void diag(Py_ssize_t i, double x) { bind::set_item(s->A, i, i, x); }
    void upper(Py_ssize_t, double) {}
    void lower(Py_ssize_t, double) {}
    // Writes the three entries of row j at columns j-1, j and j+1 of A.
    void row(Py_ssize_t j, const Row& r) {
        bind::MatrixWriter a(s->A);
        a.set(j, j - 1, r.lower);
        a.set(j, j, r.diag);
        a.set(j, j + 1, r.upper);
    }
    void B(int v, Py_ssize_t i, double x) { bind::set_item(s->*Fd::B[v], i, x); }
    Ref rho_object(Py_ssize_t j, double) const { return bind::element(s->rho, j); }
    void B_object(int v, Py_ssize_t j, PyObject* x) {
        Ref arr = (s->*Fd::B[v]).hold();
        if (PySequence_SetItem(arr.get(), j, x) < 0) bind::fail();
    }
    Ref source(int v) const { return source_of<CSootModel>(s->soot_model, v); }
    void solves() { s->solves(); }
    void advance() {
        for (int v = 0; v < 4; ++v) s->*Fd::Vn[v] = (s->*Fd::Vn1[v]).hold();
    }
};

void CFlameSolver::solves() {
    // by_name is true when this object's type does not use this class's own `solve_TDMA` body, so
    // an override in a subclass is called instead.
    const bool by_name = !bind::own_bodies<CFlameSolver>(this, MID_solve_TDMA);
    std::vector<double> lower, diag, upper, d;
    // When the three diagonals can be read out of A, they are read once and reused for all four
    // right-hand sides; otherwise the NumPy route below runs.
    if (!by_name && bind::diagonals(A, lower, diag, upper)) {
        four_solves<NumpyDiv, FpWatch>(
            lower, diag, upper, [&](int v) -> const std::vector<double>& { return values_of(this->*Fd::B[v], d), d; },
            [](Py_ssize_t i, Py_ssize_t s) { bind::index_error(i, s); },
            [&](auto run) { bind::traced(spec(), MID_solve_TDMA, run); },
            [&](int v, const std::vector<double>& x, size_t) { this->*Fd::Vn1[v] = array_of(x); });
        return;
    }
    Ref A_ = A.hold();
    // np.diagonal with offsets 0, 1 and -1 gives the main diagonal (n entries), the upper and the
    // lower (n-1 each).
    Ref dg = bind::np_call(n_diagonal, {A_.get(), bind::py(0).get()});
    Ref up = bind::np_call(n_diagonal, {A_.get(), bind::py(1).get()});
    Ref lo = bind::np_call(n_diagonal, {A_.get(), bind::py(-1).get()});
    for (int v = 0; v < 4; ++v) {
        Ref b = (this->*Fd::B[v]).hold();
        Ref x;
        if (by_name) {
            // An override receives (a, b, c, d) = (lower, main, upper, right-hand side).
            x = bind::call_method((PyObject*)this, n_solve_TDMA, lo.get(), dg.get(), up.get(), b.get());
        } else {
            x = bind::traced(spec(), MID_solve_TDMA, [&] {
                auto arg = [](PyObject* o, const char* name) { return bind::Arg<bind::NDArray>::from(o, name); };
                return solve_TDMA_impl(arg(lo.get(), "a"), arg(dg.get(), "b"), arg(up.get(), "c"), arg(b.get(), "d"));
            });
        }
        this->*Fd::Vn1[v] = std::move(x);
    }
}

void CFlameSolver::solve_impl() {
    profiles();
    const int steps = n_time_steps;
    const double dt_ = dt;
    Ref scratch;
    {
        StepCount count(march_log, dt_);
        // count.made is updated after each finished step, so the log records how many steps
        // completed if a later step raises.
        for (long k = 0; k < steps; ++k, count.made = k) march_step(Store{this, scratch}, k, dt_);
    }
    // NumPy's division by the zero pivot raises nothing: the soot is NaN.
    if (mdot_left == 0.0 && steps > 0) bind::warn(std::string("the soot is NaN: ") + mdot_left_hint);
    // The march is checked once against the grid and gas velocity after all steps.
    check_march(march_log, dt_, steps, quiet_values(z.get()), quiet_values(u_gas.get()));
}

void CFlameSolver::update_wdot_correction_impl() { scrub_columns(this); }

// Thomas algorithm on float64 copies of the arguments (which stay unchanged).
Ref CFlameSolver::solve_TDMA_impl(bind::NDArray a, bind::NDArray b, bind::NDArray c, bind::NDArray d) {
    // Asks for the length of d before copying, so a d without a length raises before any copy is
    // made.
    bind::length(d.o);
    auto copy = [](const bind::NDArray& x) { return bind::float_vector(x.o, "solve_TDMA"); };
    std::vector<double> ca = copy(a), cb = copy(b), cc = copy(c), cd = copy(d);
    std::vector<double> x;
    {
        FpWatch fp;
        // On lengths as read from A, a = [1], b = [2, 2], c = [1], d = [3, 3] stand for 2x0 + x1 =
        // 3 and x0 + 2x1 = 3, giving x = [1, 1]; a bad index goes to `index_error`.
        x = thomas_checked<NumpyDiv>(std::move(ca), std::move(cb), std::move(cc), std::move(cd),
                                     [](Py_ssize_t i, Py_ssize_t s) { bind::index_error(i, s); });
        fp.report();
    }
    return array_of(x);
}

// ------------------------------------------------------------------ tables

namespace {

using Self = CFlameSolver;
const bind::Field fields[] = {CFLAMESOLVER_FIELDS(BIND_ROW)};
BIND_METHOD_TABLES(CLASSIC_FLAME_METHODS)

PyGetSetDef props[] = {
    bind::prop<&CFlameSolver::get_grid, "grid">(),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// Registered without a family, so `in_family(..., "modular")` is false for this solver.
bind::ClassSpec& CFlameSolver::spec() {
    static bind::ClassSpec s = bind::define<CFlameSolver>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .props = props,
        .init = bind::Init<&CFlameSolver::init_impl, "phase, flame, grid, soot_model">::init,
        .checksums = {0xbc67692, 0xc2dbab9, 0xeac5e7e},
    });
    return s;
}

}  // namespace pyrandel
