// CFlameSolver: soot post-processing along a one-dimensional flame with the
// classic soot model, on NumPy arrays. The four soot variables are marched in
// time with implicit upwind convection, implicit diffusion and explicit
// sources, one tri-diagonal solve per variable and step.
#pragma once

#include "../binding/cls.hpp"
#include "../solvers/checks.hpp"
#include "../solvers/fields.hpp"

namespace pyrandel {

// The fields of both classic solvers before their system.
#define CLASSIC_FLAME_FIELDS(F)                                                      \
    F(bind::Obj, gas, RW)        /* the caller's gas object */                         \
    F(bind::Obj, flame, RW)      /* the caller's flame solution */                     \
    F(bind::Obj, soot_model, RW) /* the classic soot model */                          \
    FLAME_PROFILE_FIELDS(F)
// Their methods; solve_TDMA takes its arrays as the class's type Tdma.
#define CLASSIC_FLAME_METHODS(M)                                                         \
    M(solve, "", nullptr, void, ())                                                      \
    M(update_wdot_correction, "", nullptr, void, ())                                     \
    M(solve_TDMA, "a, b, c, d", nullptr, bind::Ref, (Tdma a, Tdma b, Tdma c, Tdma d))
// The argument to fix when an object of the modular framework stands for the
// classic soot model and the solver asks it for a name it lacks.
std::string classic_soot_model_hint(PyObject* soot_model, PyObject* type);
// The argument order when the constructor was given the flame where the gas
// object goes and the gas object's species names are asked of the flame.
std::string classic_order_hint(const char* cls, const char* params, PyObject* phase, PyObject* flame, PyObject* type,
                               std::string_view method);

// Their members after the fields, inside the struct.
#define CLASSIC_FLAME_MEMBERS                                                                    \
    BIND_METHODS(CLASSIC_FLAME_METHODS)                                                          \
    solvers::MarchLog march_log; /* not a field */                                               \
    static std::string error_hint(const auto& s, PyObject* type, std::string_view method) {      \
        using C = std::remove_cvref_t<decltype(s)>;                                              \
        if (const char* h = solvers::march_hint(s.march_log, type, method, s.mdot_left); *h) return h; \
        std::string h = classic_soot_model_hint(s.soot_model.get(), type);                       \
        if (h.empty())                                                                           \
            h = classic_order_hint(C::py_name, C::spec().init.params, s.gas.get(), s.flame.get(), type, method); \
        return h;                                                                                \
    }                                                                                            \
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
    FLAME_END_FIELDS(F)                                                                \
    F(bind::Array, A, RW) /* n by n; its three central diagonals hold the system */    \
    FLAME_SOOT_FIELDS(F)                                                               \
    F(double, N_agg_in, RW) /* inflow values at both ends */                           \
    F(double, N_pri_in, RW)                                                            \
    F(double, C_tot_in, RW)                                                            \
    F(double, H_tot_in, RW)

struct CFlameSolver {
    using Grid = bind::Array;
    using Sys = bind::Array;
    using Tdma = bind::NDArray;
    PyObject_HEAD
    CFLAMESOLVER_FIELDS(BIND_DECLARE)
    BIND_CLASS(CFlameSolver)
    CLASSIC_FLAME_MEMBERS
};

}  // namespace pyrandel
