// What a flame solver checks of its march at the end of solve(): that the time
// marched in all reaches the gas's residence time on the grid, and that the
// flame's velocity is positive at every point (the gas flows one way, from the
// left end to the right). Also the hint of a zero inlet mass flux.
#pragma once

#include <cmath>
#include <string_view>
#include <vector>

#include "../binding/fields.hpp"

namespace pyrandel::solvers {

// What a solver keeps of the checks: the warnings given, so that each comes once
// per object and change (not pickled: a restored solver may give one again).
// The time marched travels with the solver in its field `_time_marched`.
struct MarchLog {
    double short_for = NAN;        // the residence time (s) a short march was named for
    bool velocity_named = false;   // a velocity not positive everywhere was named
    bool marching = false;         // inside the steps of a solve()
};

// The time marched before this solve() (s; 0 while unset).
double time_marched(const bind::Trail& marched);

// Steps 0 .. steps-1 of `dt` through step(k); the steps made are added to the
// time marched, those before a failure too.
template <class Step>
void march_for(MarchLog& log, bind::Trail& marched, double dt, long steps, Step step) {
    const double before = time_marched(marched);
    long k = 0;
    auto record = [&] {
        log.marching = false;
        if (k > 0) marched = bind::py(before + dt * (double)k);
    };
    log.marching = true;
    try {
        for (; k < steps; ++k) step(k);
    } catch (...) {
        record();
        throw;
    }
    record();
}

// At the end of solve(), on the grid z and the flame's velocity u_gas there (empty
// where they could not be read): a UserWarning where the velocity is not positive
// at every point, or else where this leg marched forward and the time marched in
// all is shorter than the residence time ∫dz/u_gas.
void check_march(MarchLog& log, const bind::Trail& marched, double dt, long steps, const std::vector<double>& z,
                 const std::vector<double>& u_gas);

// The values of an array field as doubles; empty where they cannot be read.
std::vector<double> quiet_values(PyObject* arr);

// A zero inlet mass flux: the first row of the march has a zero pivot.
extern const char* const mdot_left_hint;
// The hint of a failure in `method` of a flame solver whose first row holds mdot_left.
inline const char* march_hint(const MarchLog& log, PyObject* type, std::string_view method, double mdot_left) {
    const bool zero_pivot = type == PyExc_ZeroDivisionError && method == "solve_TDMA" && log.marching;
    return zero_pivot && mdot_left == 0.0 ? mdot_left_hint : "";
}

}  // namespace pyrandel::solvers
