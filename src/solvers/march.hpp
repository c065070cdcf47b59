// The time marching of the flame solvers, written once for every storage: the
// upwind rows of the soot transport equations, the Thomas algorithm, the four
// solves of a step and the step itself. A solver brings a storage policy that
// says where its profiles, system and soot values live (a NumPy matrix, native
// vectors, NumPy arrays), which division each row takes and whether NumPy's
// floating-point error handling watches it.
//
// Two kinds of arithmetic: NumPy's (a zero divisor gives an infinity or NaN,
// reported through NumPy's floating-point error handling) and the native one (a
// zero divisor raises ZeroDivisionError "float division").
#pragma once

#include <climits>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

#include "../physics/soot.hpp"
#include "checks.hpp"
#include "profiles.hpp"

namespace pyrandel::solvers {

// Thermophoretic drift at a point from the backward temperature difference.
template <class Div>
double thermophoresis(double mu, double rho, double T, double T_prev, double dz) {
    return phys::point_drift(Div::div, constants.k_th_const, mu, rho, T, T_prev, dz);
}

// The flame's profiles on a solver's native grid (np.interp on a list of z),
// the drift and u = u_gas + u_th, then the species rows into X (a float64
// table only, where `float64_X`).
template <class S>
void native_profiles(S* s, bool float64_X) {
    using V = decltype(S::rho) S::*;
    const V dest[4] = {&S::rho, &S::T, &S::mu, &S::u_gas};
    PyObject* const* const src[4] = {&n_density.obj, &n_T.obj, &n_viscosity.obj, &n_velocity.obj};
    for (int k = 0; k < 4; ++k) {
        bind::Ref zl = bind::list_of(s->z);
        bind::Ref r = interp_profile(zl.get(), s->flame.hold().get(), *src[k]);
        bind::Ref l = bind::call_method(r.get(), n_tolist);
        bind::fill_from_iterable(s->*dest[k], l.get());
    }
    using bind::at;
    const Py_ssize_t n = s->n_points;
    for (Py_ssize_t j = 1; j < n; ++j)
        at(s->u_th, j) =
            thermophoresis<CheckedDiv>(at(s->mu, j), at(s->rho, j), at(s->T, j), at(s->T, j - 1), at(s->dz, j));
    at(s->u_th, 0) = at(s->u_th, 1);
    for (Py_ssize_t j = 0; j < n; ++j) at(s->u, j) = at(s->u_gas, j) + at(s->u_th, j);
    for (Py_ssize_t k = 0; k < s->n_species; ++k) {
        bind::Ref zl = bind::list_of(s->z);
        bind::Ref row = interp_species(zl.get(), s->flame.hold().get(), k);
        bind::Ref x = s->X.hold();
        if (float64_X) require_float64(x.get(), "X");
        set_row(x.get(), k, row.get());
    }
}

// The soot fields of a flame solver S in the order N_agg, N_pri, C_tot, H_tot
// (NumPy arrays or native vectors): right sides, values of both time levels,
// inflow values at either end.
template <class S>
struct Fields {
    using A = decltype(S::B_N_agg) S::*;
    static constexpr A B[4] = {&S::B_N_agg, &S::B_N_pri, &S::B_C_tot, &S::B_H_tot};
    static constexpr A Vn[4] = {&S::N_agg_n, &S::N_pri_n, &S::C_tot_n, &S::H_tot_n};
    static constexpr A Vn1[4] = {&S::N_agg_n1, &S::N_pri_n1, &S::C_tot_n1, &S::H_tot_n1};
    static constexpr double S::* left[4] = {&S::N_agg_in_left, &S::N_pri_in_left, &S::C_tot_in_left,
                                            &S::H_tot_in_left};
    static constexpr double S::* right[4] = {&S::N_agg_in_right, &S::N_pri_in_right, &S::C_tot_in_right,
                                             &S::H_tot_in_right};
    static constexpr const char* B_names[4] = {"B_N_agg", "B_N_pri", "B_C_tot", "B_H_tot"};
};

// The number of points of a grid, as an int.
inline int point_count(PyObject* grid) {
    const Py_ssize_t len = bind::length(grid);
    if (len > INT_MAX) bind::raise(PyExc_OverflowError, "value too large to convert to int");
    return (int)len;
}

// A native grid from any iterable: z, the point count and the spacing to the
// left of each point (the first point's is the one to its right: two points at least).
template <class S>
void native_grid(S* s, PyObject* grid) {
    bind::fill_from_iterable(s->z, grid);
    const Py_ssize_t n = s->n_points = point_count(grid);
    if (n < 2) bind::raisef(PyExc_ValueError, "the grid needs at least two points (got %zd)", n);
    s->dz.resize((size_t)n);
    for (Py_ssize_t j = 1; j < n; ++j) s->dz[j] = s->z[j] - s->z[j - 1];
    s->dz[0] = s->dz[1];
}

// The particle model's floors into the soot arrays of both time levels (n ones
// times each) and into the inflow values of the ends given; `model()` gives the
// model at each read.
template <class S, class Model>
void floors_into_arrays(S* s, Py_ssize_t n, Model model) {
    using Fd = Fields<S>;
    for (int v = 0; v < 4; ++v)
        for (auto f : {Fd::Vn[v], Fd::Vn1[v]}) {
            bind::Ref m = model();
            bind::Ref floor = bind::getattr(m.get(), *floor_names[v]);
            s->*f = ones_times(n, floor.get());
        }
}
template <class S, class Model>
void floors_into_inflow(S* s, Model model, std::initializer_list<double S::* const*> ends) {
    for (auto in : ends)
        for (int v = 0; v < 4; ++v) {
            bind::Ref m = model();
            bind::Ref floor = bind::getattr(m.get(), *floor_names[v]);
            s->*in[v] = bind::as_double(floor.get());
        }
}

// No watch of its own: native arithmetic, or a stretch its caller watches whole.
struct NoWatch {
    int raised() const { return 0; }
    void report(int = 0) {}
};

// ------------------------------------------------------------------- rows

struct Row {
    double lower, diag, upper;
};

// Interior point: implicit upwind convection, central diffusion, implicit in
// time. The diffusion terms are divided by the spacings (`by_spacing`) or
// multiplied by their inverses.
template <class Div, bool by_spacing = false>
Row interior_row(double rho, double u, double dz_l, double dz_r, double D, double dt) {
    const double a = Div::div(2 * rho * D, dz_r + dz_l);
    auto over = [](double x, double dz) { return by_spacing ? Div::div(x, dz) : x * Div::div(1.0, dz); };
    const double diffusion = a * (Div::div(1.0, dz_r) + Div::div(1.0, dz_l));
    if (std::isgreater(u, 0.0))  // quiet comparison: NaN takes the second form
        return {Div::div(-rho * u, dz_l) - over(a, dz_l), Div::div(rho, dt) + Div::div(rho * u, dz_l) + diffusion,
                over(-a, dz_r)};
    return {over(-a, dz_l), Div::div(rho, dt) - Div::div(rho * u, dz_r) + diffusion,
            Div::div(rho * u, dz_r) - over(a, dz_r)};
}

// Left end: the inflow minus the diffusive flux of the old values.
template <class Div>
double left_rhs(double rho0, double u0, double D, double V0, double V1, double dz1, double V_in) {
    return Div::div(-D * rho0 * (V1 - V0), dz1) + rho0 * u0 * V_in;
}
// Right end as an inlet: the inflow takes the density of the point before the last.
template <class Div>
double right_inlet_rhs(double rho_f, double rho_f1, double u_f, double D, double V_f, double V_f1, double dz_f,
                       double V_in) {
    return Div::div(D * rho_f * (V_f - V_f1), dz_f) - rho_f1 * u_f * V_in;
}
// Right end as an outlet: the new end value is the old value of its neighbour.
template <class Div>
double outlet_diag(double rho_f, double dt) {
    return Div::div(rho_f, dt);
}
// The old values' share of a right side, rho/dt·V (at an outlet, the neighbour's).
template <class Div>
double old_term(double rho, double dt, double V) {
    return Div::div(rho, dt) * V;
}

// --------------------------------------------------------- Thomas algorithm

// Forward elimination of a tri-diagonal matrix, kept so that several
// right-hand sides share it. Roles: a sub-diagonal (a[i] multiplies x[i] in
// row i+1), b diagonal, c super-diagonal (c[i] multiplies x[i+1] in row i).
// Every input is read through `read(p, size, i)`: entry i of `size` entries,
// read as it is or tested first.
template <class Div>
struct Thomas {
    std::vector<double> b;  // eliminated diagonal (and, past n, the untouched rest)
    std::vector<double> m;  // multipliers, m[i] for row i >= 1
    const double* c = nullptr;
    size_t c_size = 0;
    size_t n = 0;

    static double plain(const double* p, size_t, Py_ssize_t i) { return p[i]; }

    // The caller guarantees a and c hold n-1, b_in at least n entries (b_size).
    void eliminate(const double* a, const double* b_in, size_t b_size, const double* c_in, size_t n_) {
        eliminate(a, n_, b_in, b_size, c_in, n_, n_, plain);
    }
    template <class Read>
    void eliminate(const double* a, size_t a_size, const double* b_in, size_t b_size, const double* c_in,
                   size_t c_size_, size_t n_, Read read) {
        n = n_;
        c = c_in;
        c_size = c_size_;
        b.assign(b_in, b_in + b_size);
        m.assign(n, 0.0);
        for (Py_ssize_t i = 1; i < (Py_ssize_t)n; ++i) {
            const double mi = Div::div(read(a, a_size, i - 1), read(b.data(), b.size(), i - 1));
            m[(size_t)i] = mi;
            const double bi = read(b.data(), b.size(), i) - mi * read(c, c_size, i - 1);
            b[(size_t)i] = bi;
        }
    }
    // x (b.size() entries) = the eliminated diagonal with the n solutions in front.
    void solve(const double* d_in, std::vector<double>& x, std::vector<double>& d) const {
        solve(d_in, x, d, plain);
    }
    template <class Read>
    void solve(const double* d_in, std::vector<double>& x, std::vector<double>& d, Read read) const {
        d.assign(d_in, d_in + n);
        for (size_t i = 1; i < n; ++i) d[i] = d[i] - m[i] * d[i - 1];
        x = b;
        const Py_ssize_t last = (Py_ssize_t)n - 1;
        const double dn = read(d.data(), n, last);
        const double xn = Div::div(dn, read(b.data(), b.size(), last));
        x[(size_t)last] = xn;
        for (Py_ssize_t i = last - 1; i >= 0; --i) {
            const double di = d[(size_t)i];
            const double ci = read(c, c_size, i);
            x[(size_t)i] = Div::div(di - ci * x[(size_t)(i + 1)], b[(size_t)i]);
        }
    }
};

// One system, every index tested in the order the algorithm reads it;
// `oob(i, size)` raises the IndexError of the caller's convention. The result
// is the eliminated diagonal with the solutions in front (len(b) entries).
template <class Div, class Oob>
std::vector<double> thomas_checked(const std::vector<double>& a, const std::vector<double>& b,
                                   const std::vector<double>& c, const std::vector<double>& d, Oob oob) {
    auto read = [&](const double* p, size_t size, Py_ssize_t i) {
        if (i < 0 || (size_t)i >= size) oob(i, (Py_ssize_t)size);
        return p[i];
    };
    Thomas<Div> th;
    th.eliminate(a.data(), a.size(), b.data(), b.size(), c.data(), c.size(), d.size(), read);
    std::vector<double> x, work;
    th.solve(d.data(), x, work, read);
    return x;
}

// The IndexError of a buffer's element access.
[[noreturn]] inline void buffer_oob(Py_ssize_t, Py_ssize_t) { bind::buffer_index_error(); }

// A buffer's values (None: none); an object's as a writable float64 buffer.
inline std::vector<double> buffer_values(bind::DoubleBuf& b) {
    std::vector<double> v((size_t)b.size());
    for (Py_ssize_t i = 0; i < b.size(); ++i) v[(size_t)i] = b.at(i);
    return v;
}
inline std::vector<double> buffer_values(PyObject* o) {
    bind::Ref h = bind::Ref::borrow(o);
    bind::DoubleBuf b(h.get(), "buffer");
    return buffer_values(b);
}

// The four systems of a step on one set of diagonals (a sub-, b main, c
// super-diagonal) and four right sides `d(v)`: systems of one length share one
// elimination (the bits of four separate ones); any other is solved on its own
// with every index tested (`oob(i, size)` raises the caller's IndexError).
// `take(v, x, n)` receives each solution (n entries, then the eliminated
// diagonal). Each solve runs inside `guard` and reports, under Watch, the flags
// of its elimination and its own.
template <class Div, class Watch, class D, class Oob, class Guard, class Take>
void four_solves(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c, D d,
                 Oob oob, Guard guard, Take take) {
    std::optional<Thomas<Div>> th;
    int elim_flags = 0;
    std::vector<double> x, work;
    for (int v = 0; v < 4; ++v) {
        const std::vector<double>& dv = d(v);
        const size_t n = dv.size();
        if (n > 0 && a.size() + 1 >= n && c.size() + 1 >= n && b.size() >= n) {
            if (!th || th->n != n) {
                Watch fp;
                th.emplace().eliminate(a.data(), b.data(), b.size(), c.data(), n);
                elim_flags = fp.raised();
            }
            Watch fp;
            th->solve(dv.data(), x, work);
            guard([&] { fp.report(elim_flags); });
        } else {
            guard([&] {
                Watch fp;
                x = thomas_checked<Div>(a, b, c, dv, oob);
                fp.report();
            });
        }
        take(v, x, n);
    }
}

// S_N_agg, S_N_pri, S_C_tot, S_H_tot (i = 0..3) of a model of class C, as the
// layer's held calls (the C++ body unless a subclass overrides it).
template <class C>
bind::Ref source_of(PyObject* model, int i) {
    using Held = typename C::held;
    switch (i) {
        case 0: return Held::S_N_agg(model);
        case 1: return Held::S_N_pri(model);
        case 2: return Held::S_C_tot(model);
        default: return Held::S_H_tot(model);
    }
}

// ------------------------------------------------------------ one step

// One step of the upwind implicit scheme on solver `s` through its storage
// policy P: P::In, P::Out and P::Div divide in the inflow rows, the outlet row
// and the interior rows; P::EndWatch, P::RowWatch and P::TermWatch watch the
// end rows, the interior rows and the terms of the interior right sides
// (FpWatch or NoWatch); P::by_spacing picks the interior row's form. The policy
// reads rho, u, dz and the soot values V(v, i), writes diag, lower, upper and
// B(v, i) (B_object for a right side of any number type), and gives the
// evaluation at a point (returning D), the sources, the solves and the advance.
template <class P>
void march_step(P p, long k, double dt) {
    using In = typename P::In;
    using Out = typename P::Out;
    using Div = typename P::Div;
    const auto* s = p.s;
    const Py_ssize_t n = s->n_points, f = n - 1;

    // Left end: flux row with the left inlet mass flux.
    double D = p.evaluate(0);
    {
        typename P::EndWatch fp;
        p.diag(0, s->mdot_left);
        for (int v = 0; v < 4; ++v)
            p.B(v, 0, left_rhs<In>(p.rho(0), p.u(0), D, p.V(v, 0), p.V(v, 1), p.dz(1), p.in_left(v)));
        p.upper(0, 0.0);
        fp.report();
    }

    // Right end: inlet or zero-gradient outlet.
    D = p.evaluate(f);
    {
        typename P::EndWatch fp;
        if (s->boundary_type_right == 0) {
            p.diag(f, s->mdot_right);
            for (int v = 0; v < 4; ++v)
                p.B(v, f, right_inlet_rhs<In>(p.rho(f), p.rho(f - 1), p.u(f), D, p.V(v, f), p.V(v, f - 1), p.dz(f),
                                              p.in_right(v)));
        } else {
            p.diag(f, outlet_diag<Out>(p.rho(f), dt));
            for (int v = 0; v < 4; ++v) p.B(v, f, old_term<Out>(p.rho(f), dt, p.V(v, f - 1)));
        }
        p.lower(f - 1, 0.0);
        fp.report();
    }

    // Interior points; the right side is first + rho·S.
    for (Py_ssize_t j = 1; j < n - 1; ++j) {
        D = p.evaluate(j);
        Row r;
        {
            typename P::RowWatch fp;
            r = interior_row<Div, P::by_spacing>(p.rho(j), p.u(j), p.dz(j), p.dz(j + 1), D, dt);
            fp.report();
        }
        p.row(j, r);
        for (int v = 0; v < 4; ++v) {
            double first, rho_j;
            {
                typename P::TermWatch fp;
                rho_j = p.rho(j);
                first = old_term<Div>(rho_j, dt, p.V(v, j));
                fp.report();
            }
            bind::Ref S = p.source(v);
            if (PyFloat_CheckExact(S.get())) {
                typename P::TermWatch fp;
                const double b = first + rho_j * PyFloat_AS_DOUBLE(S.get());
                fp.report();
                p.B(v, j, b);
            } else {
                // Any other number: its own rules (the interpreter's, NumPy's) decide.
                bind::Ref prod = bind::Ref::steal(PyNumber_Multiply(p.rho_object(j, rho_j).get(), S.get()));
                bind::Ref sum = bind::Ref::steal(PyNumber_Add(bind::py(first).get(), prod.get()));
                p.B_object(v, j, sum.get());
            }
        }
    }

    p.solves();
    print_step(k);
    p.advance();
}

}  // namespace pyrandel::solvers
