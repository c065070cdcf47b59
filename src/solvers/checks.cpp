/*
 * Implements the checks a flame solver runs at the end of solve(): a warning for a negative time
 * step on every call, then at most one warning about a non-positive velocity or about a march
 * shorter than the residence time. MarchLog remembers which was last given, so neither repeats
 * until the situation changes.
 */
#include "checks.hpp"

#include <algorithm>

#include "../physics/flow.hpp"
#include "profiles.hpp"

namespace pyrandel::solvers {

const char* const mdot_left_hint =
    "mdot_left is not set (0 until assigned): the march needs the mass flux entering at the left end; set it in "
    "kg/(m2 s), for a burner flame solver.mdot_left = flame.burner.mdot";

std::vector<double> quiet_values(PyObject* arr) {
    std::vector<double> v;
    // Null, None or any failure to read gives an empty vector; quietly keeps the read's error from
    // propagating, and clear discards values read before it failed.
    if (!arr || arr == Py_None || !bind::quietly([&] { values_of(arr, v); })) v.clear();
    return v;
}

// A solve's time step, read once at its start: a negative one (a zero one fails at
// the first division by it) marches backwards in time, and the soot goes negative.
static void warn_time_step(double dt) {
    if (dt < 0.0)
        bind::warnf("dt is %g s: the time step must be positive; a negative one marches backwards in time and the "
                    "soot goes negative",
                    dt);
}

void check_march(MarchLog& log, double dt, long steps, const std::vector<double>& z,
                 const std::vector<double>& u_gas) {
    warn_time_step(dt);
    // The shorter of the two vectors bounds the scan; with fewer than two points only the time
    // step is checked.
    const size_t n = std::min(z.size(), u_gas.size());
    if (n < 2) return;
    // The negated test also catches NaN velocities. Once named, later calls return silently until
    // a call finds every velocity positive, which clears the flag below.
    for (size_t j = 0; j < n; ++j)
        if (!(u_gas[j] > 0.0)) {
            if (log.velocity_named) return;
            log.velocity_named = true;
            bind::warnf("the flame's velocity is not positive at every point of the grid (%g m/s at z = %g m): the "
                        "flame solvers carry the soot one way, from the left end to the right, and give numbers with "
                        "no meaning where the gas flows back or stands (a counterflow flame, a stagnation or "
                        "impinging-jet flame at its wall); hand over a flame whose gas flows one way, such as a "
                        "burner-stabilised or a free flame",
                        u_gas[j], z[j]);
            return;
        }
    log.velocity_named = false;
    // The residence check needs steps counted since the last start, a positive dt and at least one
    // step in this solve.
    if (!log.counted || !(dt > 0.0) || steps < 1) return;
    const double residence = phys::residence_time(z.data(), u_gas.data(), n), total = log.marched;
    // A long enough march, or a NaN residence time, clears short_for so a later shortfall is
    // warned of again.
    if (!(total < residence)) {
        log.short_for = NAN;
        return;
    }
    // A shortfall already named for this same residence time is not repeated; a NaN short_for
    // never compares equal, so the first shortfall always warns.
    if (log.short_for == residence) return;
    log.short_for = residence;
    bind::warnf("the time marched, %.3g s (dt times n_time_steps, summed over the solve() calls since "
                "construction), is shorter than the residence time on the grid, %.3g s (the integral of dz/u_gas): "
                "the soot has not yet crossed the flame and its profile is not the steady one; call solve() again to "
                "continue the march, to at least twice the residence time",
                total, residence);
}

}  // namespace pyrandel::solvers
