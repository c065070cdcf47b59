// Steps shared by the modular solvers that hold their profiles and systems as
// NumPy arrays (CTempFlameSolverOpt, CFVSolver, CFDSolver): the evaluation of
// the gas wrapper and the particle model at every grid point, the fixed-value
// end rows, the four tri-diagonal solves of a step, the under-relaxation, and
// the step they make over each solver's interior rows.
// A solver provides the fields these read by name (soot_gas, soot, T, rho, mu,
// mean_MW, X, P, the diagonals, right sides, soot arrays and inflow values).
#pragma once

#include <vector>

#include "modelcalls.hpp"
#include "../gas/sootgas.hpp"
#include "../sootmodels/monodisperse.hpp"
#include "../sootwrapper/sootwrapper.hpp"

namespace pyrandel::flame {

// The particle model, read from the soot wrapper's field at each use.
template <class S>
bind::Ref particle_model(S* s) {
    bind::Ref w = held_wrapper(s->soot, "soot_model");
    return as_wrapper(w)->soot_model.hold();
}

inline double elem(const bind::Array& a, Py_ssize_t i) { return bind::item(a.hold().get(), i); }

// A point count set from Python sizes nothing beyond the array a loop over the
// points reads: past its end, the read of the first missing point raises
// IndexError here, before any vector or array takes the count.
inline void points_within(const bind::Array& a, Py_ssize_t n) {
    bind::Ref h = a.hold();
    if (!h || h.get() == Py_None) return;
    bind::Items it(h.get());
    const Py_ssize_t m = it.size();
    if (n <= m) return;
    (void)it.get(m);
    bind::index_error(m, m);
}

// `field`: a new array of the spacings to the left of each point of `grid`
// (the first point's is the one to its right); that array, held.
inline bind::Ref array_spacing(bind::Array& field, const bind::Array& grid, Py_ssize_t n, const char* name) {
    field = bind::zeros(n);
    bind::Ref d = field.hold(), g = grid.hold();
    for (Py_ssize_t j = 1; j < n; ++j) put(d.get(), j, bind::item(g.get(), j) - bind::item(g.get(), j - 1), name);
    put(d.get(), 0, bind::item(d.get(), 1), name);
    return d;
}

// rho, T, mu and the mean molar mass (kg/mol) of flame `fl` on grid `z`.
template <class S>
void flame_profiles(S* s, PyObject* z, PyObject* fl) {
    s->rho = interp_profile(z, fl, n_density);
    s->T = interp_profile(z, fl, n_T);
    s->mu = interp_profile(z, fl, n_viscosity);
    bind::Ref mw = bind::getattr(fl, n_mean_molecular_weight);
    bind::Ref kmol = bind::py((int64_t)1000);
    bind::Ref per_mol = bind::Ref::steal(PyNumber_TrueDivide(mw.get(), kmol.get()));
    s->mean_MW = interp_values(z, fl, per_mol.get());
}

// u_th: the face-averaged thermophoretic drift at each point from the one
// before (the first point takes the second's), k_th read at each point; the
// u_th array, held.
template <class Div, class S>
bind::Ref face_drifts(S* s, const bind::Array& dz, Py_ssize_t n) {
    bind::Ref Tt = s->T.hold(), mm = s->mu.hold(), rr = s->rho.hold(), d = dz.hold(), th = s->u_th.hold();
    for (Py_ssize_t i = 1; i < n; ++i) {
        const double T1 = bind::item(Tt.get(), i), T0 = bind::item(Tt.get(), i - 1);
        const double mu1 = bind::item(mm.get(), i), mu0 = bind::item(mm.get(), i - 1);
        const double rho1 = bind::item(rr.get(), i), rho0 = bind::item(rr.get(), i - 1);
        auto dz_i = [&] { return bind::item(d.get(), i); };
        put(th.get(), i, phys::face_drift(Div::div, s->k_th, T1, T0, mu1, mu0, rho1, rho0, dz_i), "u_th");
    }
    put(th.get(), 0, bind::item(th.get(), 1), "u_th");
    return th;
}

// Point j: gas.update(T, P, X[:, j], rho, mu, mean_MW), gas.update_lambda_gas(),
// model.set_vars([V_n[j]...]), model.update(), the four source terms, then D.
template <class S>
void evaluate_point(S* s, Py_ssize_t j, bind::Ref& scratch, double src[4], double& D) {
    using Fd = Fields<S>;
    {
        const double T = elem(s->T, j), rho = elem(s->rho, j), mu = elem(s->mu, j), mw = elem(s->mean_MW, j);
        bind::Ref X = s->X.hold();
        update_gas_wrapper(s->soot_gas.get(), T, s->P, X.get(), j, rho, mu, mw);
    }
    CSootGas::held::update_lambda_gas(s->soot_gas.get());
    {
        double v[4];
        for (int k = 0; k < 4; ++k) v[k] = elem(s->*Fd::Vn[k], j);
        bind::Ref m = particle_model(s);
        set_vars(m.get(), v, scratch);
    }
    {
        bind::Ref m = particle_model(s);
        CSootModelBase::held::update(m.get());
    }
    for (int k = 0; k < 4; ++k) {
        bind::Ref m = particle_model(s);
        bind::Ref r = source_of<CMonodisperseSootModel>(m.get(), k);
        src[k] = bind::as_double(r.get());
    }
    bind::Ref m = particle_model(s);
    bind::Ref r = CMonodisperseSootModel::held::diffusion_coefficient(m.get());
    D = bind::as_double(r.get());
}

// w_scrub[:, i] at every point: the gas wrapper's state and transport, the
// model's set_vars, update and update_w_scrub, then its w_scrub. `T(i)` reads a
// temperature, `model()` the model at each use, `w_of(model)` its w_scrub and
// `table()` the solver's table.
template <class S, class Temp, class Model, class WOf, class Table>
void w_scrub_columns(S* s, Temp T, Model model, WOf w_of, Table table) {
    using Fd = Fields<S>;
    const Py_ssize_t n = s->n_points;
    bind::Ref scratch;
    for (Py_ssize_t i = 0; i < n; ++i) {
        {
            const double Ti = T(i);
            bind::Ref col = column(s->X.hold().get(), i);
            CSootGas::held::update_thermo_TPX(s->soot_gas.get(), Ti, s->P, col.get());
        }
        CSootGas::held::update_transport(s->soot_gas.get());
        {
            double v[4];
            for (int k = 0; k < 4; ++k) v[k] = elem(s->*Fd::Vn[k], i);
            set_vars(model().get(), v, scratch);
        }
        CSootModelBase::held::update(model().get());
        CMonodisperseSootModel::held::update_w_scrub(model().get());
        bind::Ref w = w_of(model());
        bind::Ref t = table();
        require_float64(t.get(), "w_scrub");
        set_column(t.get(), i, w.get());
    }
}

// Fixed values at both ends; an outlet at the right takes its neighbour's value.
template <class S>
void end_rows(S* s, Py_ssize_t n) {
    using Fd = Fields<S>;
    const Py_ssize_t f = n - 1;
    put(s->diag.hold().get(), 0, 1.0, "diag");
    for (int v = 0; v < 4; ++v) put((s->*Fd::B[v]).hold().get(), 0, s->*Fd::left[v], Fd::B_names[v]);
    put(s->upper.hold().get(), 0, 0.0, "upper");
    put(s->diag.hold().get(), f, 1.0, "diag");
    for (int v = 0; v < 4; ++v) {
        const double x = s->boundary_type_right == 0 ? s->*Fd::right[v] : elem(s->*Fd::Vn[v], f - 1);
        put((s->*Fd::B[v]).hold().get(), f, x, Fd::B_names[v]);
    }
    put(s->lower.hold().get(), f - 1, 0.0, "lower");
}

// The four solves of a step, each result a new array bound to its V_n1 field;
// `read(field, out)` gives an array's values as the solver's tri-diagonal
// routine takes them. A failure carries the solver's solve_TDMA.
template <class S, class Read>
void solve_all(S* s, Read read) {
    using Fd = Fields<S>;
    bind::propagate(S::py_name, "solve_TDMA", [&] {
        std::vector<double> a, b, c, d;
        read(s->lower, a);
        read(s->diag, b);
        read(s->upper, c);
        four_solves<NumpyDiv, NoWatch>(
            a, b, c, [&](int v) -> const std::vector<double>& { return read(s->*Fd::B[v], d), d; }, buffer_oob,
            [](auto run) { run(); },
            [&](int v, std::vector<double>& x, size_t n) {
                x.resize(n);
                s->*Fd::Vn1[v] = array_of(x);
            });
    });
}

// V_n = V_n1 * under + V_n * (1.0 - under), each a new array.
template <class S>
void relax_all(S* s) {
    using Fd = Fields<S>;
    for (int v = 0; v < 4; ++v) {
        bind::Ref a1 = (s->*Fd::Vn1[v]).hold(), a0 = (s->*Fd::Vn[v]).hold();
        s->*Fd::Vn[v] = relax(a1.get(), a0.get(), s->under);
    }
}

// Step k: the models at every point, the end rows, the interior rows, the four
// solves, the step's line, the relaxation. The interior policy `in` holds the
// source terms (`in.src`) and says how a step begins for n points (`begin`),
// where a point's diffusion coefficient goes (`keep_D`), the time step of the
// rows (`dt`), an interior row (`row`), how the solves read an array (`read`),
// and whether the floating-point report follows the solves (`watch_solves`).
template <class S, class Interior>
void grid_step(S* s, long k, bind::Ref& scratch, Interior& in) {
    const Py_ssize_t n = s->n_points;
    in.begin(s, n);
    for (Py_ssize_t j = 0; j < n; ++j) {
        double q[4], d;
        evaluate_point(s, j, scratch, q, d);
        for (int v = 0; v < 4; ++v) bind::at(in.src[v], j) = q[v];
        in.keep_D(s, j, d);
    }
    const double dt = in.dt(s);
    FpWatch fp;
    end_rows(s, n);
    for (Py_ssize_t i = 1; i < n - 1; ++i) in.row(s, i, dt);
    if constexpr (!Interior::watch_solves) fp.report();
    solve_all(s, [](const bind::Array& f, std::vector<double>& out) { Interior::read(f, out); });
    if constexpr (Interior::watch_solves) fp.report();
    print_step(k);
    relax_all(s);
}

}  // namespace pyrandel::flame
