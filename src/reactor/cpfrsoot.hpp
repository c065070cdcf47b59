// CPFRSootOde: the plug-flow reactor with soot always on and a prescribed
// temperature (a profile over the residence time or the axial position, or
// the state vector's entry), on the caller's gas object and a classic soot
// model. Called by an outside integrator as reactor(t, y).
#pragma once

#include "pfrcommon.hpp"

namespace pyrandel {

#define CPFRSOOTODE_FIELDS(F)                                                                 \
    F(bind::Array, temp_value, RW) /* two-row profile of the temperature over time or position */ \
    F(bind::Obj, gas, RW)                                                                       \
    F(double, P, RW) /* Pa */                                                                   \
    F(double, T, RW) /* K, of the last call */                                                  \
    PFR_FLOW_FIELDS(F)                                                                          \
    PFR_WALL_FIELDS(F)                                                                          \
    F(bind::Opt, _enable_soot, ATTR)                                                            \
    F(bind::Opt, deposit_thickness_growth_rate, ATTR) /* m/s */                                 \
    F(bind::Opt, Nu_const_temp, ATTR) /* supplied by the caller for external_heat */

#define CPFRSOOTODE_METHODS(M)                                                                             \
    M(external_heat, "z, T", "CPFRSootOde.external_heat(self, double z, double T)", double, (double z, double T)) \
    M(reynolds, "", "CPFRSootOde.reynolds(self)", double, ())                                              \
    M(fanning_friction, "", "CPFRSootOde.fanning_friction(self)", double, ())                              \
    M(initialize, "", "CPFRSootOde.initialize(self)", void, ())

struct CPFRSootOde {
    PyObject_HEAD
    CPFRSOOTODE_FIELDS(BIND_DECLARE)

    BIND_CLASS(CPFRSootOde)
    BIND_METHODS(CPFRSOOTODE_METHODS)

    void init_impl(PyObject* phase);
    bind::Ref evaluate(PyObject* t, PyObject* y);
    static std::string value_hint(const CPFRSootOde&, PyObject* type, std::string_view method, std::string_view name,
                                  PyObject* value) {
        return pfr::call_value_hint(type, method, name, value);
    }
    // The set-up step a call's error most likely points to: the geometry, the soot model's class.
    static std::string error_hint(const CPFRSootOde& r, PyObject* type, std::string_view method);
};

}  // namespace pyrandel
