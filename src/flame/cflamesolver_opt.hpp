// CFlameSolverOpt: the classic flame solver on native arrays. Same scheme as
// CFlameSolver; the rows and the tri-diagonal solve run in C doubles (a zero
// divisor raises), each end has its own inflow values, and the grid-sized
// data are handed to Python as new lists.
#pragma once

#include "cflamesolver.hpp"

namespace pyrandel {

#define CFLAMESOLVEROPT_FIELDS(F) \
    CLASSIC_FLAME_FIELDS(F)        \
    FLAME_SYSTEM_FIELDS(F)

struct CFlameSolverOpt {
    using Grid = bind::Vec<double>;
    using Sys = bind::Vec<double>;
    using Tdma = std::vector<double>;
    PyObject_HEAD
    CFLAMESOLVEROPT_FIELDS(BIND_DECLARE)
    BIND_CLASS(CFlameSolverOpt)
    CLASSIC_FLAME_MEMBERS
};

}  // namespace pyrandel
