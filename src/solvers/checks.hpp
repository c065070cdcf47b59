// What a flame solver checks of its march at the end of solve(): that its time
// step is positive, that the time marched in all reaches the gas's residence
// time on the grid, and that the flame's velocity is positive at every point (the
// gas flows one way, from the left end to the right). Also the hint of a zero
// inlet mass flux.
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

// The steps of one solve() of `dt` each, counted into the time marched when it
// ends, those before a failure too: `made` is the number of steps done.
class StepCount {
    MarchLog& log_;
    const double dt_;

public:
    long made = 0;
    StepCount(MarchLog& log, double dt) : log_(log), dt_(dt) { log.marching = true; }
    ~StepCount() {
        log_.marching = false;
        log_.marched += dt_ * (double)made;
    }
    StepCount(const StepCount&) = delete;
    StepCount& operator=(const StepCount&) = delete;
};

// At the end of solve(), on the grid z and the flame's velocity u_gas there (empty
// where they could not be read): a UserWarning where the time step is negative
// (each solve), then one where the velocity is not positive at every point, or
// else where this leg marched forward and the time marched in all is shorter than
// the residence time ∫dz/u_gas; these two once per object and change.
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
