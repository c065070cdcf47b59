// CPSRSoot: right-hand side of the perfectly stirred reactor on the modular
// framework, integrated over time. State vector: mixture density (kg/m3, not
// read), temperature (K), the gas mass fractions, then the soot variables
// (mol/kg). Species and soot relax towards the inflow state over the
// residence time `phy_restime`.
#pragma once

#include "reactorbase.hpp"

namespace pyrandel {

#define CPSRS_FIELDS(F)                      \
    RX_LAYOUT_FIELDS(F)                      \
    F(bind::Array, Y_star, RO)               \
    F(bind::Array, soot_star, RO)            \
    F(double, h_star, RO)                    \
    RX_TIME_FIELDS(F)                        \
    F(double, Q_dot, RW)                     \
    F(double, mdot, RW)                      \
    F(double, phy_restime, RW)               \
    F(double, reactor_volume, RW)            \
    F(bind::Opt, rho_offset, ATTR) /* position of the density in the state vector, read by name */

#define CPSRS_METHODS(M)                          \
    M(set_star, "", nullptr, void, ())            \
    M(derivatives, "t, y", nullptr, bind::Ref, (double t, bind::NDArray y))
#define CPSRS_REDEFINES(M)

struct CPSRSoot : ReactorBase {
    using Base = ReactorBase;
    // Offsets; temperature (K), pressure (Pa); the inflow state (mass fractions,
    // soot variables, enthalpy J/kg); the values of the last evaluation; heat
    // input (W), residence time (s) and volume (m3).
    CPSRS_FIELDS(BIND_DECLARE)
    double restime_warned = 0.0;  // the negative phy_restime last warned of

    BIND_CLASS(CPSRSoot)
    BIND_DERIVED_METHODS(CPSRS_METHODS, CPSRS_REDEFINES)

    void init_impl(PyObject* soot_gas);
    // Arithmetic of `derivatives` on the inflow state before set_star() recorded it.
    static std::string error_hint(const CPSRSoot& r, PyObject* type, std::string_view method) {
        if (type != PyExc_TypeError || method != "derivatives" || !(r.Y_star.is_none() || r.soot_star.is_none()))
            return rx::setup_hint(r, type, true);
        return "the inflow state is not set; set the gas wrapper to the inflow state and call set_star() first";
    }
};

}  // namespace pyrandel
