// CFlameSolverOpt: the classic flame solver on native arrays. Same scheme as
// CFlameSolver; the rows and the tri-diagonal solve run in C doubles (a zero
// divisor raises), each end has its own inflow values, and the grid-sized
// data are handed to Python as new lists.
#pragma once

#include "cflamesolver.hpp"

namespace pyrandel {

#define CFLAMESOLVEROPT_FIELDS(F)                                                         \
    CLASSIC_FLAME_FIELDS(F)                                                                 \
    F(bind::Vec<double>, upper, RW) /* upper[j]: row j, column j+1 */                       \
    F(bind::Vec<double>, diag, RW)                                                          \
    F(bind::Vec<double>, lower, RW) /* lower[j-1]: row j, column j-1 */                     \
    CLASSIC_FLAME_SOOT_FIELDS(F)                                                            \
    F(double, N_agg_in_left, RW)                                                            \
    F(double, N_pri_in_left, RW)                                                            \
    F(double, C_tot_in_left, RW)                                                            \
    F(double, H_tot_in_left, RW)                                                            \
    F(double, N_agg_in_right, RW)                                                           \
    F(double, N_pri_in_right, RW)                                                           \
    F(double, C_tot_in_right, RW)                                                           \
    F(double, H_tot_in_right, RW)

struct CFlameSolverOpt {
    using Grid = bind::Vec<double>;
    using Tdma = std::vector<double>;
    PyObject_HEAD
    CFLAMESOLVEROPT_FIELDS(BIND_DECLARE)
    BIND_CLASS(CFlameSolverOpt)
    CLASSIC_FLAME_MEMBERS
};

}  // namespace pyrandel
