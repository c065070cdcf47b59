// CPFROde: right-hand side of the steady plug-flow reactor along the axial
// position, on the caller's gas object and, with soot switched on, a classic
// soot model. Called by an outside integrator as reactor(t, y).
#pragma once

#include "pfrcommon.hpp"

namespace pyrandel {

#define CPFRODE_FIELDS(F)                                                                     \
    F(double, Nu_const_temp, RO) /* Nusselt number of the wall heat exchange */                 \
    F(double, Nu_const_heat, RO)                                                                \
    F(bind::Array, time_derivative_temp_history, RW) /* two-row profile of dT/dt */             \
    F(bind::Array, temp_value, RW) /* two-row profile of the wall temperature over z */         \
    F(bind::Obj, gas, RW)                                                                       \
    F(double, P, RW) /* Pa */                                                                   \
    PFR_FLOW_FIELDS(F)                                                                          \
    F(bool, _enable_soot, RW)                                                                   \
    PFR_WALL_FIELDS(F)                                                                          \
    F(bind::Opt, _soot_enabled, ATTR)                                                           \
    F(bind::Opt, deposit_thickness_growth_rate, ATTR) /* m/s */

#define CPFRODE_METHODS(M)                                                                             \
    M(external_heat, "z, T", "CPFROde.external_heat(self, double z, double T)", double, (double z, double T)) \
    M(reynolds, "", "CPFROde.reynolds(self)", double, ())                                              \
    M(fanning_friction, "", "CPFROde.fanning_friction(self)", double, ())                              \
    M(initialize, "", "CPFROde.initialize(self)", void, ())

struct CPFROde {
    PyObject_HEAD
    CPFRODE_FIELDS(BIND_DECLARE)

    BIND_CLASS(CPFROde)
    BIND_METHODS(CPFRODE_METHODS)

    void init_impl(PyObject* phase);
    bind::Ref evaluate(PyObject* t, PyObject* y);
    static std::string value_hint(const CPFROde&, PyObject* type, std::string_view method, std::string_view name,
                                  PyObject* value) {
        return pfr::call_value_hint(type, method, name, value);
    }
    bool soot_on();
    bind::Ref get_soot_enabled();
    void set_soot_enabled(PyObject* v);
};

}  // namespace pyrandel
