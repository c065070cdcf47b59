// What a precursor list shows wrong before any rate runs: a species listed
// twice (its dimers and adsorption then count more than once) and counts of
// carbon and hydrogen atoms that do not make the species' molar mass (swapped
// counts, or molar masses in other units). Both are warnings, not errors: a
// lumped pseudo-species may carry a molar mass that is not its atoms' on purpose.
// A precursor with a few O or N atoms (phenol, dibenzofuran, quinoline) weighs
// its C and H atoms plus theirs: no mistake, the soot takes its C and H only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "constants.hpp"

namespace pyrandel::phys {

// Molar mass of n_C carbon and n_H hydrogen atoms, kg/mol.
inline double atoms_molar_mass(double n_C, double n_H) {
    return constants.MW_carbon_const * n_C + constants.MW_hydrogen_const * n_H;
}

// Relative distance between a precursor's molar mass and its atoms' mass beyond
// which the counts are taken for wrong. Swapping the counts of a PAH moves the
// atoms' mass by 8 % or more (C10H8 by 17 %, C16H10 by 33 %).
inline constexpr double precursor_mass_tolerance = 0.01;

// Molar masses of the other atoms an aromatic precursor commonly carries, kg/mol.
inline constexpr double MW_oxygen = 0.015999, MW_nitrogen = 0.014007;

// Whether a molar mass `gap` (kg/mol) beyond a precursor's C and H atoms is the mass
// of one or two O and N atoms. Atomic-weight tables differ by less than the
// tolerance; an N and a CH2 by twice it. Not three: O + 2 N weigh as much as
// 4 C - 4 H, which swapped counts of C16H12 leave over.
inline bool oxygen_or_nitrogen_weigh(double gap) {
    constexpr double tolerance = 1e-5;
    for (int o = 0; o <= 2; ++o)
        for (int n = 0; o + n <= 2; ++n)
            if (o + n > 0 && std::fabs(gap - (o * MW_oxygen + n * MW_nitrogen)) <= tolerance) return true;
    return false;
}

// The names a side of the framework gives its precursor lists and molar masses.
struct PrecursorArgs {
    const char* indices;  // the list of gas-species indices
    const char* n_C;      // carbon atoms
    const char* n_H;      // hydrogen atoms
    const char* MWs;      // where the molar masses come from
};

// "A4 (gas species 55<more>)", or "gas species 55<more>" for a species without a name.
inline std::string species_label(const std::string& name, int j, const std::string& more = "") {
    std::string s = "gas species " + std::to_string(j) + more;
    return name.empty() ? s : name + " (" + s + ")";
}

namespace detail {
inline std::string format(const char* fmt, auto... v) {
    int n = std::snprintf(nullptr, 0, fmt, v...);
    std::string s((size_t)(n > 0 ? n : 0), '\0');
    std::snprintf(s.data(), s.size() + 1, fmt, v...);
    return s;
}
}  // namespace detail

// The warning texts for the precursors at positions 0 ... n-1 (n the shortest
// list's length). `name_of(gas index)` names a species ("A4", or "" where it has no name);
// `MW_of(gas index)` gives its molar mass in kg/mol, or nothing where none is known. The
// lists are copies: a look-up may run code that changes the caller's.
template <class NameOf, class MWOf>
std::vector<std::string> precursor_warnings(const std::vector<int> indices, const std::vector<double> n_C,
                                            const std::vector<double> n_H, NameOf name_of, MWOf MW_of,
                                            const PrecursorArgs& a) {
    std::vector<std::string> out;
    const size_t n = std::min(indices.size(), std::min(n_C.size(), n_H.size()));
    for (size_t k = 0; k < indices.size(); ++k)
        for (size_t j = 0; j < k; ++j)
            if (indices[j] == indices[k]) {
                out.push_back(detail::format(
                    "precursor %s is listed twice in %s, at positions %zu and %zu: its dimers and its growth "
                    "count more than once; list each species once",
                    species_label(name_of(indices[k]), indices[k]).c_str(), a.indices, j, k));
                break;
            }
    for (size_t k = 0; k < n; ++k) {
        const std::optional<double> MW = MW_of(indices[k]);
        if (!MW) continue;
        const double atoms = atoms_molar_mass(n_C[k], n_H[k]);
        if (!(std::fabs(*MW - atoms) > precursor_mass_tolerance * std::fabs(*MW))) continue;
        if (oxygen_or_nitrogen_weigh(*MW - atoms)) continue;
        out.push_back(detail::format(
            "precursor %s: %g C and %g H atoms weigh %.4g kg/mol, its molar mass in %s is "
            "%.4g kg/mol; check %s and %s (carbon and hydrogen swapped?) and that %s is in kg/mol "
            "(a lumped species whose molar mass differs on purpose may ignore this)",
            species_label(name_of(indices[k]), indices[k]).c_str(), n_C[k], n_H[k], atoms, a.MWs, *MW, a.n_C, a.n_H,
            a.MWs));
    }
    return out;
}

}  // namespace pyrandel::phys
