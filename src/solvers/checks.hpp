// What a flame solver checks of its march at the end of solve(): that the time
// marched in all reaches the gas's residence time on the grid, and that the
// flame's velocity is positive at every point (the gas flows one way, from the
// left end to the right). Also the hint of a zero inlet mass flux.
#pragma once

#include <cmath>
#include <string_view>
#include <vector>

#include "../binding/core.hpp"

namespace pyrandel::solvers {

// What a solver keeps of its march for the checks (not a field: nothing of it is
// pickled). The time marched is known from construction on; a solver restored
// from a pickle or copied does not know how long it marched before, and says
// nothing of the length of its march.
struct MarchLog {
    double marched = 0.0;          // s: dt times the steps, summed over the solve() calls
    bool counted = false;          // `marched` counts every step since the soot left the floors
    double short_for = NAN;        // the residence time (s) a short march was named for
    bool velocity_named = false;   // a velocity not positive everywhere was named
    bool marching = false;         // inside the steps of a solve()

    // A new march: the soot at the floors (construction, create_solution_vector()).
    void start() {
        *this = MarchLog{};
        counted = true;
    }
};

// Steps 0 .. steps-1 of `dt` through step(k); the steps made are added to the
// time marched, those before a failure too.
template <class Step>
void march_for(MarchLog& log, double dt, long steps, Step step) {
    long k = 0;
    auto record = [&] {
        log.marching = false;
        log.marched += dt * (double)k;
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
// all is shorter than the residence time ∫dz/u_gas; each once per object and change.
void check_march(MarchLog& log, double dt, long steps, const std::vector<double>& z,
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
