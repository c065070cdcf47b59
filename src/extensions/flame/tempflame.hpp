// CTempFlameSolver: soot along a given flame with the modular framework, on the
// upwind implicit scheme of the classic solvers. Grid and profiles are native
// arrays; the system, the soot values and the mole fractions are NumPy arrays.
#pragma once

#include "../../binding/cls.hpp"
#include "../../solvers/checks.hpp"
#include "../../solvers/fields.hpp"

namespace pyrandel {

#define CTFS_FIELDS(F)                             \
    F(bind::Obj, soot_gas, RW)                     \
    F(bind::Obj, flame, RW)                        \
    F(bind::Obj, soot_model, RW)                   \
    FLAME_PROFILE_FIELDS(F)                        \
    FLAME_SYSTEM_FIELDS(F)                         \
    F(bind::Obj, w_scrub, MEMBER)

#define CTFS_METHODS(M)                                                                             \
    M(solve, "", nullptr, void, ())                                                                 \
    M(update_w_scrub, "", nullptr, void, ())                                                        \
    M(solve_TDMA, "a, b, c, d, x", nullptr, void,                                                   \
      (bind::DoubleBuf a, bind::DoubleBuf b, bind::DoubleBuf c, bind::DoubleBuf d, bind::DoubleBuf x))

struct CTempFlameSolver {
    using Grid = bind::Vec<double>;
    using Sys = bind::Array;
    PyObject_HEAD
    // Gas wrapper, flame and particle model (untyped: any objects offering the
    // names); steps, s; species and points; grid and spacing (m); Pa; profiles
    // K, Pa s, kg/m3, m/s; mole fractions (species by point); the end mass
    // fluxes kg/(m2 s); the three diagonals, right sides and soot values
    // (mol/kg) of both time levels; inflow values at either end.
    CTFS_FIELDS(BIND_DECLARE)
    solvers::MarchLog march_log;  // not a field

    BIND_CLASS(CTempFlameSolver)
    BIND_METHODS(CTFS_METHODS)

    void init_impl(PyObject* soot_gas, PyObject* flame, PyObject* grid, PyObject* soot_model);
    bind::Ref get_grid();
    // The argument to fix when the soot wrapper or a classic model stands for the particle model.
    static std::string error_hint(const CTempFlameSolver& s, PyObject* type, std::string_view method);

private:
    void profiles();
    double evaluate(Py_ssize_t i, bind::Ref& scratch);
    struct Store;  // its storage, for the marching
    void solves();
};

}  // namespace pyrandel
