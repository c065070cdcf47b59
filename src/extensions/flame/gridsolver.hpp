// The fields and methods of CFVSolver and CFDSolver, two classes that differ
// only in the discretisation of the interior grid points (cfvflamesolver.hpp and
// cfdflamesolver.hpp declare them, gridsolver_impl.hpp holds the shared working).
#pragma once

#include "../../binding/cls.hpp"
#include "../../solvers/checks.hpp"
#include "../../solvers/fields.hpp"

namespace pyrandel {

// Only declared here, because the fields below name these types through bind::Typed;
// gridsolver_impl.hpp reaches their full headers through gridmarch.hpp.
struct CSootGas;
struct CSootWrapper;

// Each F(type, name, access) entry is one attribute. GRIDSOLVER_MEMBERS expands the list with
// BIND_DECLARE into the struct's members, and GRIDSOLVER_DEFINE expands it with BIND_ROW into the
// fields table, so an entry added here becomes both a C++ member and a Python attribute,
// read-write like every entry listed. The order here is the order of both expansions.
#define GRIDSOLVER_FIELDS(F)                       \
    F(bind::Obj, flame, RW)                        \
    F(bind::Typed<CSootWrapper>, soot, RW)         \
    F(bind::Typed<CSootGas>, soot_gas, RW)         \
    F(double, P, RW)                               \
    F(bind::Array, T, RW)                          \
    F(bind::Array, rho, RW)                        \
    F(bind::Array, u, RW)                          \
    F(bind::Array, u_gas, RW)                      \
    F(bind::Array, u_th, RW)                       \
    F(bind::Array, D, RW)                          \
    F(bind::Array, mu, RW)                         \
    F(bind::Array, mean_MW, RW)                    \
    F(bind::Array, X, RW)                          \
    F(bind::Array, w_scrub, RW)                    \
    F(double, dt, RW)                              \
    F(bind::Array, dx, RW)                         \
    F(bind::Array, grid, RW)                       \
    F(int, n_points, RW)                           \
    F(int, n_time_steps, RW)                       \
    F(int, n_species, RW)                          \
    FLAME_SYSTEM_FIELDS(F)                         \
    F(double, under, RW)                           \
    F(double, k_th, RW)

// Each M entry is a method that takes no arguments and returns nothing. BIND_METHODS declares it
// in the struct and BIND_METHOD_TABLES builds its table rows. GRIDSOLVER_DEFINE supplies the body
// as the name with _impl appended, so a method added here needs a matching _impl definition there.
#define GRIDSOLVER_METHODS(M)                         \
    M(interplote_from_flame, "", nullptr, void, ())  \
    M(create_matrix, "", nullptr, void, ())          \
    M(create_solution_vector, "", nullptr, void, ()) \
    M(create_dx, "", nullptr, void, ())              \
    M(solve, "", nullptr, void, ())

// The internal table of either class.
template <class C>
struct GridSolverVTable {
    // GRIDSOLVER_DEFINE fills this through bind::entry over solve_TDMA_impl. The four objects are
    // the lower, main and upper diagonals and the right side, in the order that solve_all in
    // gridmarch.hpp reads them, and the result is a new array holding the solution.
    bind::Ref (*solve_TDMA)(C*, PyObject* a, PyObject* b, PyObject* c, PyObject* d);
};

// The members of either class, inside its struct.
#define GRIDSOLVER_MEMBERS(C)                                                                \
    using Sys = bind::Array;                                                                 \
    PyObject_HEAD                                                                            \
    const GridSolverVTable<C>* vtab;                                                         \
    GRIDSOLVER_FIELDS(BIND_DECLARE)                                                          \
    solvers::MarchLog march_log; /* not a field */                                           \
    BIND_CLASS(C)                                                                            \
    static const GridSolverVTable<C> vtable;                                                 \
    BIND_METHODS(GRIDSOLVER_METHODS)                                                         \
    void init_impl(PyObject* soot_gas, PyObject* flame, PyObject* grid, PyObject* soot);     \
    static std::string error_hint(const C& s, PyObject* type, std::string_view method);      \
    bind::Ref solve_TDMA_impl(PyObject* a, PyObject* b, PyObject* c, PyObject* d);

}  // namespace pyrandel
