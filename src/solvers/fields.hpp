// The fields flame solvers declare in runs. A class names the types of its
// grid-sized profiles (Grid) and of its system and soot arrays (Sys): NumPy
// arrays or native vectors.
#pragma once

// Steps and time step; species and points; grid, spacing and profiles; mole
// fractions and the soot's correction of the species rates.
#define FLAME_PROFILE_FIELDS(F)                                                       \
    F(int, n_time_steps, RW)                                                           \
    F(double, dt, RW) /* s */                                                          \
    F(int, n_species, RW)                                                              \
    F(int, n_points, RW)                                                               \
    F(Grid, z, RW)  /* m */                                                            \
    F(Grid, dz, RW) /* m, spacing to the left of each point (dz[0] = dz[1]) */         \
    F(double, P, RW)   /* Pa */                                                        \
    F(Grid, T, RW)     /* K */                                                         \
    F(Grid, mu, RW)    /* Pa s */                                                      \
    F(Grid, rho, RW)   /* kg/m3 */                                                     \
    F(Grid, u_gas, RW) /* m/s */                                                       \
    F(Grid, u_th, RW)  /* m/s, thermophoretic drift */                                 \
    F(Grid, u, RW)     /* m/s, u_gas + u_th */                                         \
    F(bind::Array, X, RW)                    /* mole fractions, species by point */    \
    F(bind::Array, wdot_correction_soot, RW) /* kmol/(m3 s), species by point */

// The mass fluxes and outflow condition at the two ends.
#define FLAME_END_FIELDS(F)                                                           \
    F(double, mdot_left, RW)  /* kg/(m2 s) */                                          \
    F(double, mdot_right, RW) /* kg/(m2 s) */                                          \
    F(int, boundary_type_right, RW) /* 0 inlet, anything else outlet */

// The four right-hand sides and the soot values of both time levels.
#define FLAME_SOOT_FIELDS(F)                                                          \
    F(Sys, B_N_agg, RW)                                                                \
    F(Sys, B_N_pri, RW)                                                                \
    F(Sys, B_C_tot, RW)                                                                \
    F(Sys, B_H_tot, RW)                                                                \
    F(Sys, N_agg_n, RW) /* mol/kg, current and new values */                           \
    F(Sys, N_agg_n1, RW)                                                               \
    F(Sys, N_pri_n, RW)                                                                \
    F(Sys, N_pri_n1, RW)                                                               \
    F(Sys, C_tot_n, RW)                                                                \
    F(Sys, C_tot_n1, RW)                                                               \
    F(Sys, H_tot_n, RW)                                                                \
    F(Sys, H_tot_n1, RW)

// The ends, the three diagonals, right sides and soot values, and the inflow
// values at either end.
#define FLAME_SYSTEM_FIELDS(F)                                                        \
    FLAME_END_FIELDS(F)                                                                \
    F(Sys, upper, RW) /* upper[j]: row j, column j+1 */                                \
    F(Sys, diag, RW)                                                                   \
    F(Sys, lower, RW) /* lower[j-1]: row j, column j-1 */                              \
    FLAME_SOOT_FIELDS(F)                                                               \
    F(double, N_agg_in_left, RW)                                                       \
    F(double, N_pri_in_left, RW)                                                       \
    F(double, C_tot_in_left, RW)                                                       \
    F(double, H_tot_in_left, RW)                                                       \
    F(double, N_agg_in_right, RW)                                                      \
    F(double, N_pri_in_right, RW)                                                      \
    F(double, C_tot_in_right, RW)                                                      \
    F(double, H_tot_in_right, RW)
