// The working shared by CFVSolver and CFDSolver; each source instantiates it
// with its own interior block.
#pragma once

#include "gridmarch.hpp"
#include "gridsolver.hpp"

namespace pyrandel::flame::grid {

using bind::Ref;

// The attribute read once from the soot_gas argument to set the solver's pressure.
inline bind::Name n_P("P");

// Stores the four arguments, reads the counts, then sets defaults and sizes the arrays. The three
// create calls at the end come last because each reads n_points and, through floors_into_arrays,
// the particle model, both of which the earlier lines set.
template <class C>
void construct(C* s, PyObject* soot_gas, PyObject* flame, PyObject* grid, PyObject* soot) {
    s->march_log.start();
    s->soot_gas.set(soot_gas);
    s->flame.set(flame);
    s->soot.set(soot);
    s->grid = Ref::borrow(grid);
    {
        // n_points comes from the grid and n_species from the gas object; either can be raised
        // later from Python, which is why later readers check against points_within.
        s->n_points = point_count(grid);
        Ref ns = bind::getattr(s->soot_gas.hold().get(), n_n_species);
        s->n_species = bind::as_int(ns.get());
    }
    // The spacing of the first point is the one to its right: two points at least.
    if (s->n_points < 2) bind::raisef(PyExc_ValueError, "the grid needs at least two points (got %d)", s->n_points);
    // These defaults give a march of 9000 × 1e-4 = 0.9 in the time unit of dt.
    s->dt = 1e-4;
    s->n_time_steps = 9000;
    {
        Ref p = bind::getattr(Ref::borrow(soot_gas).get(), n_P);
        s->P = bind::as_double(p.get());
    }
    // The inflow values at both ends start at the model's floors. particle_model reads s->soot on
    // each call, so this must follow the line that sets soot.
    floors_into_inflow(s, [s] { return particle_model(s); }, {Fields<C>::left, Fields<C>::right});
    // With under = 1.0, relax_all gives V_n = V_n1 · 1 + V_n · 0, so each step takes the solved
    // values unrelaxed.
    s->under = 1.0;
    s->mdot_left = 0.0;
    s->k_th = constants.k_th_const;
    s->mdot_right = 0.0;
    // Type 0 makes end_rows use the fixed right values; any other value copies each variable's
    // neighbouring point instead.
    s->boundary_type_right = 0;
    s->create_matrix();
    s->create_solution_vector();
    s->create_dx();
}

// For n points the off-diagonals hold n − 1 entries, indexed 0 to n − 2. For n = 5, row i sets
// upper[i] and lower[i − 1] for i from 1 to 3, while end_rows sets upper[0] and lower[3]. The four
// right sides get one entry per point.
template <class C>
void create_matrix(C* s) {
    const Py_ssize_t n = s->n_points;
    s->upper = bind::zeros(n - 1);
    s->diag = bind::zeros(n);
    s->lower = bind::zeros(n - 1);
    for (auto m : Fields<C>::B) s->*m = bind::zeros(n);
}

// points_within raises IndexError before zeros(n) if the grid is shorter than n. For a grid of 0,
// 1, 3 the spacings come out as 1, 1, 2.
template <class C>
void create_dx(C* s) {
    const Py_ssize_t n = s->n_points;
    points_within(s->grid, n);
    array_spacing(s->dx, s->grid, n, "dx");
}

// Reads dx, so create_dx must have run for the current grid. This rebuilds every profile, the
// velocities and the species table from the flame.
template <class C>
void interplote_from_flame(C* s) {
    const Py_ssize_t n = s->n_points;
    points_within(s->grid, n);
    Ref fl = s->flame.hold(), g = s->grid.hold();
    flame_profiles(s, g.get(), fl.get());
    s->u_gas = interp_profile(g.get(), fl.get(), n_velocity);
    s->u = bind::zeros(n);
    s->u_th = bind::zeros(n);
    {
        // face_drifts fills the zeroed u_th, and any floating-point condition it raises is
        // reported once, after the loop over every point.
        FpWatch fp;
        face_drifts<CheckedDiv>(s, s->dx, n);
        fp.report();
    }
    {
        Ref ug = s->u_gas.hold(), th = s->u_th.hold();
        // Element-wise NumPy addition, so u is a new array holding the gas velocity plus the
        // thermophoretic drift.
        s->u = Ref::steal(PyNumber_Add(ug.get(), th.get()));
    }
    // The rows before the table: a species count raised from Python meets the
    // flame's last row before anything is sized by it.
    std::vector<Ref> rows;
    for (Py_ssize_t r = 0; r < s->n_species; ++r) rows.push_back(interp_species(g.get(), fl.get(), r));
    s->X = species_by_point_zeros(s->n_species, s->n_points);
    s->w_scrub = species_by_point_zeros(s->n_species, s->n_points);
    // X is held and checked as float64 again for each row, because it is a field that could be
    // rebound.
    for (Py_ssize_t r = 0; r < (Py_ssize_t)rows.size(); ++r) {
        Ref x = s->X.hold();
        require_float64(x.get(), "X");
        set_row(x.get(), r, rows[(size_t)r].get());
    }
}

// max(v, 0) of the interpreter: 0 when 0 > v, otherwise v (NaN passes).
inline double max0(double v) { return 0.0 > v ? 0.0 : v; }

// Finite volumes: face fluxes averaged from the neighbouring points.
struct FiniteVolume {
    // The face mass fluxes F_w and F_e are means of ρu at the neighbouring points, and the
    // diffusion conductances are means of ρD/dx. For F_w = 2 and F_e = 3, a_W = D_w + 2, a_E = D_e
    // + 0 and a_P = 1 + a_W + a_E + a_P0, since max0 takes only the inflowing part of each face's
    // flux.
    template <class C>
    static void row(C* s, Py_ssize_t i, double dt, const std::vector<double> (&src)[4]) {
        using Fd = Fields<C>;
        auto e = [](const bind::Array& a, Py_ssize_t k) { return elem(a, k); };
        const double rw = e(s->rho, i - 1), rp = e(s->rho, i), re = e(s->rho, i + 1);
        const double uw = e(s->u, i - 1), up = e(s->u, i), ue = e(s->u, i + 1);
        const double Dw = e(s->D, i - 1), Dp = e(s->D, i), De = e(s->D, i + 1);
        const double xw = e(s->dx, i - 1), xp = e(s->dx, i), xe = e(s->dx, i + 1);
        const double F_w = (rw * uw + rp * up) / 2;
        const double F_e = (rp * up + re * ue) / 2;
        const double D_w = (NumpyDiv::div(rw * Dw, xw) + NumpyDiv::div(rp * Dp, xp)) / 2;
        const double D_e = (NumpyDiv::div(rp * Dp, xp) + NumpyDiv::div(re * De, xe)) / 2;
        const double a_P0 = NumpyDiv::div(rp * xp, dt);
        const double a_W = D_w + max0(F_w);
        const double a_E = D_e + max0(-F_e);
        // F_e − F_w adds the net outflow of mass through the cell to the diagonal.
        const double a_P = ((F_e - F_w) + (a_W + a_E)) + a_P0;
        put(s->upper.hold().get(), i, -a_E, "upper");
        put(s->diag.hold().get(), i, a_P, "diag");
        put(s->lower.hold().get(), i - 1, -a_W, "lower");
        for (int v = 0; v < 4; ++v) {
            // The right side is the previous value weighted by ρ·dx/dt, plus the source integrated
            // over the cell as ρ·S·dx.
            const double b = a_P0 * e(s->*Fd::Vn[v], i) + rp * bind::at(src[v], i) * xp;
            put((s->*Fd::B[v]).hold().get(), i, b, Fd::B_names[v]);
        }
    }
};

// Finite differences: upwind convection with the point's own mass flux,
// central diffusion on the non-uniform grid.
struct FiniteDifference {
    // xp is the spacing to the left of point i and xe the spacing to its right. For u > 0 only cw
    // is non-zero, for u < 0 only ce, and for u = 0 neither. For xp = 1 and xe = 3, f = 2/4 = 0.5
    // scales both diffusion terms.
    template <class C>
    static void row(C* s, Py_ssize_t i, double dt, const std::vector<double> (&src)[4]) {
        using Fd = Fields<C>;
        auto e = [](const bind::Array& a, Py_ssize_t k) { return elem(a, k); };
        const double rp = e(s->rho, i), up = e(s->u, i), xp = e(s->dx, i), xe = e(s->dx, i + 1);
        const double Dp = e(s->D, i), rw = e(s->rho, i - 1), Dw = e(s->D, i - 1);
        const double a0 = NumpyDiv::div(rp, dt);
        const double cw = max0(NumpyDiv::div(rp * up, xp));
        const double ce = max0(NumpyDiv::div((-rp) * up, xe));
        const double de = NumpyDiv::div(rp * Dp, xe);
        const double dw = NumpyDiv::div(rw * Dw, xp);
        const double f = NumpyDiv::div(2.0, xe + xp);
        put(s->upper.hold().get(), i, -ce - de * f, "upper");
        put(s->diag.hold().get(), i, (dw + de) * f + ((cw + a0) + ce), "diag");
        put(s->lower.hold().get(), i - 1, -cw - dw * f, "lower");
        for (int v = 0; v < 4; ++v) {
            // Unlike FiniteVolume, the rows here are per unit length, so neither a0 nor the source
            // carries a dx factor.
            const double b = a0 * e(s->*Fd::Vn[v], i) + rp * bind::at(src[v], i);
            put((s->*Fd::B[v]).hold().get(), i, b, Fd::B_names[v]);
        }
    }
};

// The interior policy of grid_step for either class: D in the solver's array,
// the time step read at each step, the rows of `Rows`, the solves watched.
template <class Rows>
struct ArrayRows {
    // One source array per variable, each with one value per point. grid_step writes these and row
    // reads them.
    std::vector<double> src[4];
    // True places FpWatch's report after solve_all, so a single report covers the rows and the
    // solves.
    static constexpr bool watch_solves = true;
    template <class C>
    void begin(C* s, Py_ssize_t n) {
        // Python code of the last step may have raised the point count.
        points_within(s->T, n);
        // resize keeps the values already present, and a negative count yields empty vectors.
        for (auto& v : src) v.resize((size_t)std::max<Py_ssize_t>(n, 0), 0.0);
    }
    template <class C>
    static void keep_D(C* s, Py_ssize_t j, double d) { put(s->D.hold().get(), j, d, "D"); }
    // s->dt is read on every step rather than the value solve captured, so a change made from
    // Python between steps reaches the rows.
    template <class C>
    static double dt(C* s) { return s->dt; }
    template <class C>
    void row(C* s, Py_ssize_t i, double dt) { Rows::row(s, i, dt, src); }
    static void read(PyObject* f, std::vector<double>& out) { values_of(f, out); }
};

// Rebuilds the profiles, zeroes D, then runs n_time_steps steps. The comma expression sets
// count.made = k after each step finishes, so StepCount sees how many steps completed if a later
// one raises. steps and dt are captured here for check_march.
template <class Rows, class C>
void solve(C* s) {
    s->interplote_from_flame();
    points_within(s->T, s->n_points);
    s->D = bind::zeros(s->n_points);
    ArrayRows<Rows> in;
    for (auto& v : in.src) v.assign((size_t)std::max(s->n_points, 0), 0.0);
    const int steps = s->n_time_steps;
    const double dt = s->dt;
    // scratch is reused by set_vars across every point and every step.
    Ref scratch;
    {
        solvers::StepCount count(s->march_log, dt);
        for (long k = 0; k < steps; ++k, count.made = k) grid_step(s, k, scratch, in);
    }
    check_march(s->march_log, dt, steps, quiet_values(s->grid.get()), quiet_values(s->u_gas.get()));
}

// Thomas algorithm on float64 copies of the four arrays; a new array.
template <class C>
Ref solve_TDMA(C*, PyObject* a, PyObject* b, PyObject* c, PyObject* d) {
    auto read = [](PyObject* o, std::vector<double>& out) {
        bind::Array f;
        f = Ref::borrow(o);
        values_of(f, out);
    };
    std::vector<double> va, vb, vc, vd;
    read(a, va);
    read(b, vb);
    read(c, vc);
    read(d, vd);
    // The length of the right side fixes the result's length; the solution is cut or padded to n
    // values.
    const size_t n = vd.size();
    FpWatch fp;
    std::vector<double> x =
        thomas_checked<NumpyDiv>(va, vb, vc, vd, [](Py_ssize_t i, Py_ssize_t m) { bind::index_error(i, m); });
    fp.report();
    x.resize(n);
    return array_of(x);
}

}  // namespace pyrandel::flame::grid

// The class's definitions: method bodies, tables and spec.
#define GRIDSOLVER_DEFINE(C, Interior, checksums_)                                                         \
    BIND_TYPE_OBJECT(C)                                                                                    \
    void C::init_impl(PyObject* a, PyObject* b, PyObject* c, PyObject* d) { flame::grid::construct(this, a, b, c, d); } \
    std::string C::error_hint(const C& s, PyObject* type, std::string_view) { return no_particle_model_hint(s.soot, type); } \
    void C::interplote_from_flame_impl() { flame::grid::interplote_from_flame(this); }                    \
    void C::create_matrix_impl() { flame::grid::create_matrix(this); }                                    \
    void C::create_solution_vector_impl() { /* a new march: the soot at the floors, no time marched */                  \
        flame::floors_into_arrays(this, n_points, [this] { return flame::particle_model(this); });       \
        march_log.start();                                                                              \
    }                                                                                                  \
    void C::create_dx_impl() { flame::grid::create_dx(this); }                                            \
    void C::solve_impl() { flame::grid::solve<flame::grid::Interior>(this); }                             \
    bind::Ref C::solve_TDMA_impl(PyObject* a, PyObject* b, PyObject* c, PyObject* d) {                    \
        return flame::grid::solve_TDMA(this, a, b, c, d);                                                 \
    }                                                                                                      \
    const GridSolverVTable<C> C::vtable = {.solve_TDMA = bind::entry<&C::solve_TDMA_impl, "solve_TDMA">()}; \
    namespace {                                                                                            \
    using Self = C;                                                                                        \
    const bind::Field fields[] = {GRIDSOLVER_FIELDS(BIND_ROW)};                                            \
    BIND_METHOD_TABLES(GRIDSOLVER_METHODS)                                                                 \
    }                                                                                                      \
    bind::ClassSpec& C::spec() {                                                                           \
        static bind::ClassSpec s =                                                                         \
            bind::define<C>({.fields = fields,                                                             \
                             .methods = methods,                                                           \
                             .bodies = bodies,                                                             \
                             .init = bind::Init<&C::init_impl, "soot_gas, flame, grid, soot">::init,      \
                             .vtable = &vtable,                                                            \
                             .vtable_size = sizeof vtable,                                                 \
                             .checksums = checksums_});                                                    \
        return s;                                                                                          \
    }
