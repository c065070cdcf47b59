// The gas's passage along a one-dimensional flame.
#pragma once

#include <cstddef>

namespace pyrandel::phys {

// The time the gas takes from the first of n points z to the last at the
// velocities u there, ∫dz/u by the trapezoid rule (s).
inline double residence_time(const double* z, const double* u, std::size_t n) {
    double t = 0.0;
    for (std::size_t j = 1; j < n; ++j) t += (z[j] - z[j - 1]) * (1.0 / u[j - 1] + 1.0 / u[j]) / 2.0;
    return t;
}

}  // namespace pyrandel::phys
