// CFlameSolver: soot post-processing along a one-dimensional flame with the
// classic soot model, on NumPy arrays. The four soot variables are marched in
// time with implicit upwind convection, implicit diffusion and explicit
// sources, one tri-diagonal solve per variable and step.
#pragma once

#include "../binding/cls.hpp"

namespace pyrandel {

// The fields of both classic solvers before and after their system; each
// class names the type of its grid-sized arrays (NumPy arrays, native vectors).
#define CLASSIC_FLAME_FIELDS(F)                                                      \
    F(bind::Obj, gas, RW)        /* the caller's gas object */                         \
    F(bind::Obj, flame, RW)      /* the caller's flame solution */                     \
    F(bind::Obj, soot_model, RW) /* the classic soot model */                          \
    F(int, n_time_steps, RW)                                                           \
    F(double, dt, RW) /* s */                                                          \
    F(int, n_species, RW)                                                              \
    F(int, n_points, RW)                                                               \
    F(Grid, z, RW)  /* m */                                                            \
    F(Grid, dz, RW) /* m, spacing to the left of each point (dz[0] = dz[1]) */         \
    F(double, P, RW)  /* Pa */                                                         \
    F(Grid, T, RW)     /* K */                                                         \
    F(Grid, mu, RW)    /* Pa s */                                                      \
    F(Grid, rho, RW)   /* kg/m3 */                                                     \
    F(Grid, u_gas, RW) /* m/s */                                                       \
    F(Grid, u_th, RW)  /* m/s, thermophoretic drift */                                 \
    F(Grid, u, RW)     /* m/s, u_gas + u_th */                                         \
    F(bind::Array, X, RW)     /* mole fractions, species by point */                   \
    F(bind::Array, wdot_correction_soot, RW) /* kmol/(m3 s), species by point */       \
    F(double, mdot_left, RW)  /* kg/(m2 s) */                                          \
    F(double, mdot_right, RW) /* kg/(m2 s) */                                          \
    F(int, boundary_type_right, RW) /* 0 inlet, anything else outlet */
#define CLASSIC_FLAME_SOOT_FIELDS(F)                                                 \
    F(Grid, B_N_agg, RW)                                                               \
    F(Grid, B_N_pri, RW)                                                               \
    F(Grid, B_C_tot, RW)                                                               \
    F(Grid, B_H_tot, RW)                                                               \
    F(Grid, N_agg_n, RW) /* mol/kg, current and new values */                          \
    F(Grid, N_agg_n1, RW)                                                              \
    F(Grid, N_pri_n, RW)                                                               \
    F(Grid, N_pri_n1, RW)                                                              \
    F(Grid, C_tot_n, RW)                                                               \
    F(Grid, C_tot_n1, RW)                                                              \
    F(Grid, H_tot_n, RW)                                                               \
    F(Grid, H_tot_n1, RW)
// Their methods; solve_TDMA takes its arrays as the class's type Tdma.
#define CLASSIC_FLAME_METHODS(M)                                                         \
    M(solve, "", nullptr, void, ())                                                      \
    M(update_wdot_correction, "", nullptr, void, ())                                     \
    M(solve_TDMA, "a, b, c, d", nullptr, bind::Ref, (Tdma a, Tdma b, Tdma c, Tdma d))
// Their members after the fields, inside the struct.
#define CLASSIC_FLAME_MEMBERS                                                                    \
    BIND_METHODS(CLASSIC_FLAME_METHODS)                                                          \
    void init_impl(PyObject* phase, PyObject* flame, PyObject* grid, PyObject* soot_model);      \
    bind::Ref get_grid();                                                                        \
    /* the gas and the model at point i, then the diffusion coefficient (or 0) */              \
    double evaluate(Py_ssize_t i, bind::Ref& scratch, bool with_diffusion);                      \
                                                                                                 \
private:                                                                                         \
    void profiles();                                                                             \
    struct Store; /* its storage, for the marching */                                            \
    void solves();

#define CFLAMESOLVER_FIELDS(F)                                                       \
    CLASSIC_FLAME_FIELDS(F)                                                            \
    F(bind::Array, A, RW) /* n by n; its three central diagonals hold the system */    \
    CLASSIC_FLAME_SOOT_FIELDS(F)                                                       \
    F(double, N_agg_in, RW) /* inflow values at both ends */                           \
    F(double, N_pri_in, RW)                                                            \
    F(double, C_tot_in, RW)                                                            \
    F(double, H_tot_in, RW)

struct CFlameSolver {
    using Grid = bind::Array;
    using Tdma = bind::NDArray;
    PyObject_HEAD
    CFLAMESOLVER_FIELDS(BIND_DECLARE)
    BIND_CLASS(CFlameSolver)
    CLASSIC_FLAME_MEMBERS
};

}  // namespace pyrandel
