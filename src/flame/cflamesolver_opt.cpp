/*
 * Implements the classic flame solver on native vectors. init_impl sizes every grid-sized vector
 * from the grid and starts each point and both inflow ends at the soot model's floors. solve_impl
 * runs profiles, then n_time_steps calls of march_step with dt, each given a fresh Store over one
 * shared scratch array. Store gives march_step the solver's vectors and setters for the
 * tri-diagonal rows and right-hand sides; solves writes each variable's solution into its Vn1
 * vector, and advance copies Vn1 into Vn for the next step. Fd::Vn, Vn1, B, left and right list
 * the four variables in the same order.
 */
#include "cflamesolver_opt.hpp"

#include "modelcalls.hpp"

namespace pyrandel {

using bind::Name;
using bind::Ref;
using bind::at;
using namespace flame;
using Vec = CFlameSolverOpt::Grid;

BIND_TYPE_OBJECT(CFlameSolverOpt)

namespace {

using Fd = Fields<CFlameSolverOpt>;
using Member = Vec CFlameSolverOpt::*;


// Raised by the checked tri-diagonal solves when an index falls outside a native vector.
[[noreturn]] void native_oob(Py_ssize_t i, Py_ssize_t n) {
    bind::raisef(PyExc_IndexError, "index %zd is out of range for a native array of size %zd", i, n);
}

}  // namespace

// -------------------------------------------------------------- constructor

void CFlameSolverOpt::init_impl(PyObject* phase, PyObject* flame_, PyObject* grid, PyObject* soot_model_) {
    // march_log is not a field, so it is started here; error_hint reads it when a later call
    // fails.
    march_log.start();
    gas = Ref::borrow(phase);
    flame = Ref::borrow(flame_);
    soot_model = Ref::borrow(soot_model_);
    // native_grid must run first, since n_points and every size below come from it.
    native_grid(this, grid);
    const Py_ssize_t n = n_points;
    // solve_impl reads dt and n_time_steps when it starts, so values set after construction and
    // before solve are the ones used.
    dt = 1e-5;
    n_time_steps = 2000;
    {
        // X and wdot_correction_soot get one row per name in the gas object's species names.
        Ref names = bind::getattr(Ref::borrow(phase).get(), n_species_names);
        n_species = (int)bind::length(names.get());
    }
    P = constants.P_atm_const;
    for (Member m : {&CFlameSolverOpt::rho, &CFlameSolverOpt::mu, &CFlameSolverOpt::T, &CFlameSolverOpt::u_th,
                     &CFlameSolverOpt::u_gas, &CFlameSolverOpt::u})
        (this->*m).resize((size_t)n);
    X = species_by_point_zeros(n_species, n_points);
    wdot_correction_soot = species_by_point_zeros(n_species, n_points);
    // The off-diagonals have one entry fewer than diag: with n = 5, lower and upper hold 4 and
    // diag 5.
    upper.resize((size_t)(n - 1));
    diag.resize((size_t)n);
    lower.resize((size_t)(n - 1));
    for (Member m : Fd::B) (this->*m).resize((size_t)n);
    for (int v = 0; v < 4; ++v) {
        (this->*Fd::Vn[v]).resize((size_t)n);
        (this->*Fd::Vn1[v]).resize((size_t)n);
    }
    // Every point starts each variable at the model's floor, read from the attribute named by
    // floor_names[v].
    for (Py_ssize_t i = 0; i < n; ++i)
        for (int v = 0; v < 4; ++v) {
            Ref floor = bind::getattr(Ref::borrow(soot_model_).get(), *floor_names[v]);
            const double x = bind::as_double(floor.get());
            at(this->*Fd::Vn[v], i) = x;
        }
    floors_into_inflow(this, [&] { return Ref::borrow(soot_model_); }, {Fd::left, Fd::right});
    mdot_left = 0.0;
    mdot_right = 0.0;
    boundary_type_right = 0;
}

Ref CFlameSolverOpt::get_grid() { return bind::list_of(z); }

// ---------------------------------------------------------------- marching

void CFlameSolverOpt::profiles() { native_profiles(this, false); }

// Sets the gas to point i's temperature, P and composition before update_gas, since the mean
// molecular weight passed on is read back from the gas; then the four current soot values go to
// update_solution. The diffusion coefficient is asked for only with with_diffusion; scrub_columns
// passes false.
double CFlameSolverOpt::evaluate(Py_ssize_t i, Ref& scratch, bool with_diffusion) {
    {
        Ref g = gas.hold();
        Ref Ti = bind::py(at(T, i));
        Ref p = bind::py(P);
        Ref x = column(X, i);
        Ref tpx = bind::tuple_of({Ti.get(), p.get(), x.get()});
        bind::setattr(g.get(), n_TPX, tpx.get());
    }
    {
        Ref m = soot_model.hold();
        Ref Ti = bind::py(at(T, i));
        Ref p = bind::py(P);
        Ref r = bind::py(at(rho, i));
        Ref mu_i = bind::py(at(mu, i));
        Ref mw = bind::getattr(gas.hold().get(), n_mean_molecular_weight);
        Ref x = column(X, i);
        CSootModel::held::update_gas(m.get(), Ti.get(), p.get(), r.get(), mu_i.get(), mw.get(), x.get());
    }
    {
        Ref m = soot_model.hold();
        const double v[4] = {at(N_agg_n, i), at(N_pri_n, i), at(C_tot_n, i), at(H_tot_n, i)};
        update_solution(m.get(), v, nullptr, scratch);
    }
    if (!with_diffusion) return 0.0;
    return diffus_coeff(soot_model);
}

// Native vectors and C doubles; a zero divisor raises.
struct CFlameSolverOpt::Store {
    CFlameSolverOpt* s;
    // Shared with solve_impl, so one four-element array serves every point and step.
    Ref& scratch;
    using In = CheckedDiv;
    using Out = CheckedDiv;
    using Div = CheckedDiv;
    using EndWatch = NoWatch;
    using RowWatch = NoWatch;
    using TermWatch = NoWatch;
    static constexpr bool by_spacing = false;
    double evaluate(Py_ssize_t i) { return s->evaluate(i, scratch, true); }
    double rho(Py_ssize_t i) const { return at(s->rho, i); }
    double u(Py_ssize_t i) const { return at(s->u, i); }
    double dz(Py_ssize_t i) const { return at(s->dz, i); }
    double V(int v, Py_ssize_t i) const { return at(s->*Fd::Vn[v], i); }
    double in_left(int v) const { return s->*Fd::left[v]; }
    double in_right(int v) const { return s->*Fd::right[v]; }
    void diag(Py_ssize_t i, double x) { at(s->diag, i) = x; }
    void upper(Py_ssize_t i, double x) { at(s->upper, i) = x; }
    void lower(Py_ssize_t i, double x) { at(s->lower, i) = x; }
    // Row j's lower entry sits at lower[j - 1] because lower is one shorter than diag, so j must
    // be at least 1.
    void row(Py_ssize_t j, const Row& r) {
        at(s->lower, j - 1) = r.lower;
        at(s->diag, j) = r.diag;
        at(s->upper, j) = r.upper;
    }
    void B(int v, Py_ssize_t i, double x) { at(s->*Fd::B[v], i) = x; }
    Ref rho_object(Py_ssize_t, double rho_j) const { return bind::py(rho_j); }
    void B_object(int v, Py_ssize_t j, PyObject* x) { B(v, j, bind::as_double(x)); }
    Ref source(int v) const { return source_of<CSootModel>(s->soot_model, v); }
    void solves() { s->solves(); }
    // Vn takes the values just solved, so the next step's rows are built from them.
    void advance() {
        for (int v = 0; v < 4; ++v) s->*Fd::Vn[v] = s->*Fd::Vn1[v];
    }
};

// own_bodies is false when solve_TDMA is overridden: then each variable's system goes to it as
// four new lists and the returned iterable fills Vn1; otherwise the native solve runs all four
// variables.
void CFlameSolverOpt::solves() {
    if (!bind::own_bodies<CFlameSolverOpt>(this, MID_solve_TDMA)) {
        for (int v = 0; v < 4; ++v) {
            Ref a = bind::list_of(lower), b = bind::list_of(diag), c = bind::list_of(upper),
                d = bind::list_of(this->*Fd::B[v]);
            Ref x = bind::call_method((PyObject*)this, n_solve_TDMA, a.get(), b.get(), c.get(), d.get());
            bind::fill_from_iterable(this->*Fd::Vn1[v], x.get());
        }
        return;
    }
    // Nothing here runs Python code.
    bind::traced(spec(), MID_solve_TDMA, [&] {
        four_solves<CheckedDiv, NoWatch>(
            lower, diag, upper, [&](int v) -> const Vec& { return this->*Fd::B[v]; }, native_oob, [](auto run) { run(); },
            [&](int v, std::vector<double>& x, size_t n) {
                // The solution is cut to n entries before it becomes Vn1.
                x.resize(n);
                (this->*Fd::Vn1[v]).assign(x.begin(), x.end());
            });
    }, this);
}

void CFlameSolverOpt::solve_impl() {
    profiles();
    const double dt_ = dt;
    const int steps = n_time_steps;
    Ref scratch;
    {
        StepCount count(march_log, dt_);
        for (long k = 0; k < steps; ++k, count.made = k) march_step(Store{this, scratch}, k, dt_);
    }
    check_march(march_log, dt_, steps, z, u_gas);
}

void CFlameSolverOpt::update_wdot_correction_impl() { scrub_columns(this); }

// Runs the checked Thomas solve on its own copies and returns a new list as long as d.
Ref CFlameSolverOpt::solve_TDMA_impl(std::vector<double> a, std::vector<double> b, std::vector<double> c,
                                     std::vector<double> d) {
    const size_t n = d.size();
    std::vector<double> x = thomas_checked<CheckedDiv>(std::move(a), std::move(b), std::move(c), std::move(d), native_oob);
    x.resize(n);
    return bind::list_of(x);
}

// ------------------------------------------------------------------ tables

namespace {

using Self = CFlameSolverOpt;
const bind::Field fields[] = {CFLAMESOLVEROPT_FIELDS(BIND_ROW)};
BIND_METHOD_TABLES(CLASSIC_FLAME_METHODS)

PyGetSetDef props[] = {
    bind::prop<&CFlameSolverOpt::get_grid, "grid">(),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

// Built once, on first use; init takes the four named arguments in this order into init_impl.
bind::ClassSpec& CFlameSolverOpt::spec() {
    static bind::ClassSpec s = bind::define<CFlameSolverOpt>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .props = props,
        .init = bind::Init<&CFlameSolverOpt::init_impl, "phase, flame, grid, soot_model">::init,
        .checksums = {0x4425ef5, 0xe9075ae, 0xc5057d9},
    });
    return s;
}

}  // namespace pyrandel
