// Soot physics that more than one class uses, each formula one text. A formula
// takes the division `div` (and the exponential `exp`, the square root `root`)
// it uses: the checked routes pass a division that raises at a zero divisor, the
// plain routes IEEE division; a class with a kept exponential passes that.
#pragma once

#include <cmath>

#include "constants.hpp"

namespace pyrandel::phys {

inline double plain_div(double a, double b) { return a / b; }
inline double exp_of(double x) { return std::exp(x); }
inline double sqrt_of(double x) { return std::sqrt(x); }
// The square root as std::pow(x, 0.5). It is not sqrt: pow may differ in the
// last bit (glibc's does on about one random positive double in 750) and gives
// +0 at -0 and +inf at -inf where sqrt gives -0 and NaN; the formulas written
// with the power keep it, so that their results (the golden outputs) keep
// every bit.
inline double pow_root(double x) { return std::pow(x, 0.5); }
// Python's max(min(x, 1.0), 0.0): NaN passes.
inline double unit_clip(double x) {
    const double a = 1.0 < x ? 1.0 : x;
    return 0.0 > a ? 0.0 : a;
}
inline double reduced(double a, double b) { return a * b / (a + b); }

// ------------------------------------------------------------ PAH molecules

// Bulk density of a molecule of n_C carbon and n_H hydrogen atoms, kg/m3: the
// mean molar mass per atom times 171943.5197 mol of atoms per m3.
inline constexpr double PAH_atoms_per_m3 = 171943.5197;
template <class Div>
double PAH_density(Div div, double n_C, double n_H, double M_C = constants.MW_carbon_const,
                   double M_H = constants.MW_hydrogen_const) {
    return div((M_C * n_C + M_H * n_H) * PAH_atoms_per_m3, n_C + n_H);
}
// Diameter of a sphere of volume V, m.
template <class Div>
double sphere_diameter(Div div, double V, double pi = constants.Pi_const, double third = constants.one_third_const) {
    return std::pow(div(6.0 * V, pi), third);
}
// Diameter of a sphere of mass m, m: the sphere of volume m/rho, 6·m/(π·rho)
// with the density-weighted pi_rho = π·rho formed (and rounded) once by the
// caller in the volume's divisor.
template <class Div>
double sphere_diameter_of_mass(Div div, double m, double pi_rho, double third = constants.one_third_const) {
    return sphere_diameter(div, m, pi_rho, third);
}

// ------------------------------------------------------------ collision kernels

// Rarefaction (slip) correction at diameter d, mean free path lam.
template <class Div, class Exp>
double slip_correction(Div div, Exp exp, double lam, double d) {
    return 1.0 + div(2.0 * lam, d) * (1.21 + 0.4 * exp(div(-0.78 * d, lam)));
}
// Free-molecular kernel of a molecule (diameter d) with an aggregate (d_g),
// m3/s, enhancement factor 2.2; inv_m the sum of their inverse masses.
template <class Root>
double beta_fm(Root root, double T, double d, double d_g, double inv_m) {
    return 2.2 * std::pow(d + d_g, 2.0) * root(constants.Pi_const * constants.kB_const * T / 2.0 * inv_m);
}
// Free-molecular kernel of two equal spheres (diameter d, mass m), m3/s.
inline double beta_equal_spheres(double T, double d, double m) {
    return 2.2 * std::pow(d, 2.0) * std::sqrt(8.0 * constants.Pi_const * constants.kB_const * T / m);
}
// Collision rate coefficient of two molecules of one precursor, m3/(mol s):
// reduced mass mu, enhancement factor 2.2 scaled by `prefactor`; the diameter
// d() read after the division, as a checked route may raise in either.
template <class Div, class D>
double pair_collision(Div div, double T, double mu, double prefactor, D d, double pi = constants.Pi_const,
                      double kB = constants.kB_const, double Av = constants.Av_const) {
    const double v = std::pow(div(8.0 * pi * kB * T, mu), 0.5);
    const double f = prefactor * 2.2;
    return v * f * Av * std::pow(2.0 * d(), 2.0);
}
// Continuum kernel a·(C_S(d)/d + agg)·(d + d_g): a = 2·kB·T/(3·mu), agg the
// aggregate's term C_S(d_m)/d_g.
template <class Div>
double cont_diffusion(Div div, double T, double mu, double kB = constants.kB_const) {
    return div(2.0 * kB * T, 3.0 * mu);
}
template <class Div>
double beta_cont(Div div, double a, double C_S_d, double d, double agg, double d_g) {
    return a * (div(C_S_d, d) + agg) * (d + d_g);
}
// Harmonic blend f·fm·cont/(fm + cont) of the two regimes (f = Av per mole;
// coagulation takes 1.82 times the harmonic mean).
template <class Div>
double harmonic_blend(Div div, double f, double fm, double cont) { return div(f * fm * cont, fm + cont); }
inline constexpr double coag_blend = 1.82;

// ------------------------------------------------------------ aggregates

// Mobility diameter from the primary diameter and count; gyration diameter
// from the mobility diameter; fractal dispersion exponent from the H/C ratio.
inline double mobility_diameter(double d_p, double n_p) {
    const double d = d_p * std::pow(n_p, 0.45);
    return d > d_p ? d : d_p;
}
inline double gyration_diameter(double n_p, double d_m) { return n_p > 1.5 ? d_m / (std::pow(n_p, -0.2) + 0.4) : d_m / 1.29; }
inline double dispersion_exponent(double HtoC) { return HtoC * 2.339156177 + 0.690753997; }

// ------------------------------------------------------------ dimers

// The non-negative root of a·x² + b·x − c = 0, 0 where the discriminant is not positive.
template <class Div, class Root>
double quadratic_root(Div div, Root root, double a, double b, double c) {
    const double D = std::pow(b, 2.0) + 4.0 * a * c;
    return D > 0.0 ? div(root(D) - b, 2.0 * a) : 0.0;
}
// Eight decimals of the root of 2, as the dimer coefficients were written.
inline constexpr double sqrt2_8 = 1.41421356;
// Dimer-dimer collisions at coefficient a, dimer-soot collisions at b, mol/(m3 s).
inline double dimer_inception(double a, double c) { return a * 0.5 * std::pow(c, 2.0); }
inline double dimer_condensation(double b, double c) { return b * c; }
// Inception from dimers formed at w, mol/(m3 s), each of k precursor molecules:
// the carbon or hydrogen (n atoms per molecule) per kg of gas, and the new
// particles (with partial addition, the share of the smallest particle the
// dimer's carbon C makes).
template <class Div>
double incepted_atoms(Div div, double k, double w, double n, double rho) { return div(k * w * n, rho); }
template <class Div>
double new_particles(Div div, bool partial, double C, double w, double rho) {
    return partial ? (C / constants.min_n_C_const) * div(w, rho) : div(w, rho);
}
// An adsorbed dimer brings the carbon of two precursor molecules and all but
// two of their hydrogen atoms each (released as H), per kg of gas.
template <class Div>
double dimer_adsorbed_C(Div div, double n_C, double r, double rho) { return div(2.0 * n_C * r, rho); }
template <class Div>
double dimer_adsorbed_H(Div div, double n_H, double r, double rho) { return div(2.0 * (n_H - 2.0) * r, rho); }

// A physically bound pair's back reaction at `rate`: its binding energy from
// the reduced molar mass, J/mol, as the exponent's numerator, then the rate.
inline constexpr double ten_to_minus_1_8 = 0.015848931924611134;
inline constexpr double bind_slope = 933420.0, bind_offset = 34053.0;
inline double binding_energy(double M_a, double M_b) { return bind_slope * reduced(M_a, M_b) - bind_offset; }
// The classic model multiplies before it divides: its own rounding.
inline double binding_energy_classic(double M_a, double M_b) {
    return bind_slope * (M_a * M_b) / (M_a + M_b) - bind_offset;
}
inline double back_exponent(double E) { return E * (-0.115) * constants.ln10_const; }
inline double back_rate(double rate, double exponent, double T, double R = constants.R_const) {
    return rate * ten_to_minus_1_8 * std::exp(exponent / (R * T));
}
// k_REAC and k_PAH: pre-exponential A scaled by its factor, activation energy
// 96232 J/mol scaled by its factor.
template <class Div, class Exp>
double scaled_arrhenius(Div div, Exp exp, double A_factor, double A, double Ea_factor, double R, double T) {
    return A_factor * A * exp(div(-(Ea_factor * 96232.0), R * T));
}

// The temperature terms of the cross-linking radical balance: k_f1 without
// its carbon count as T^1.84 and its exponential (R_f1·T below it), k_r1 and k_f2 whole.
struct RadicalT {
    double T_f1, e_f1, k_r1, k_f2;
};
template <class Div>
RadicalT radical_T(Div div, double T, double f_r1, double f_f2, double R_f1 = constants.R_const,
                   double Av = constants.Av_const) {
    return RadicalT{std::pow(T, 1.84), std::exp(div(-62886.6, R_f1 * T)),
                    std::pow(T, 2.63) * (0.016 * f_r1) * std::exp(div(-17837.4, constants.R_const * T)),
                    // The stored factor lies one unit in the last place below 8.08e-17.
                    std::pow(T, 0.13) * (Av * 8.079999999999999e-17 * f_f2)};
}

// ------------------------------------------------------------ HACA

// A rate fit k = A·T^n·exp(−(E/R)/T), m3/(mol s), as Cantera's ArrheniusRate.
struct Arrhenius {
    double A, n, E_R;
};
template <class Div>
double rate(Div div, const Arrhenius& r, double T) {
    return (r.n == 0.0 ? r.A : r.A * std::pow(T, r.n)) * std::exp(div(-r.E_R, T));
}
// The HACA surface reactions; H addition to a radical site (k3) has no temperature dependence.
inline constexpr struct {
    Arrhenius k1f, k1r, k2f, k2r, k3, k4, k5, K_s;
} haca{
    {4.17e7, 0.0, 6542.52},   // H abstraction by H
    {3.9e6, 0.0, 5535.98},    // its reverse, by H2
    {1e4, 0.734, 719.68},     // H abstraction by OH
    {368.0, 1.139, 8605.94},  // its reverse, by H2O
    {2e7, 0.0, 0.0},          // H addition to a radical site
    {80.0, 1.56, 1912.43},    // C2H2 addition
    {2.2e6, 0.0, 3774.53},    // O2 attack
    {80.0, 1.56, 1912.4},     // C2H2 addition in the classic model's K_s: its E/R is 1912.4 K, not k4's 1912.43
};
// Surface sites per m2 of soot.
inline constexpr double site_density = 2.3e19;

// Steady-state fraction of radical sites, clipped to [0, 1], from the
// concentrations and the addition (k4) and O2 (k5) rates; false where no
// reaction runs.
template <class Div>
bool radical_fraction(Div div, double T, double H, double OH, double H2, double H2O, double C2H2, double O2,
                      double k4, double k5, double& f) {
    const double k1f = rate(div, haca.k1f, T), k1r = rate(div, haca.k1r, T);
    const double k2f = rate(div, haca.k2f, T), k2r = rate(div, haca.k2r, T), k3 = haca.k3.A;
    const double num = k1f * H + k2f * OH;
    // The abstraction terms stand below as well: radical sites are a share of all sites.
    const double den = k1r * H2 + k2r * H2O + k3 * H + k4 * C2H2 + k5 * O2 + k1f * H + k2f * OH;
    if (den == 0.0) return false;
    f = unit_clip(num / den);
    return true;
}
// Carbon atoms of a primary particle of diameter cubed d_p3; the share of
// active sites from temperature and those atoms, unclipped.
inline double primary_carbon_atoms(double d_p3, double pi, double rho, double Av, double M_C) {
    return d_p3 * (pi * rho / 6.0) * Av / M_C;
}
inline double alpha_empirical(double T, double n_C) {
    return std::tanh((12.65 - 0.00563 * T) / std::log10(n_C) - 1.38 + 0.00068 * T);
}

// ------------------------------------------------------------ flames

// Thermophoretic drift −k_th·(mu/(rho·T))·dT/dz at a point, from the backward
// temperature difference.
template <class Div>
double point_drift(Div div, double k_th, double mu, double rho, double T, double T_prev, double dz) {
    const double dT = T - T_prev;
    return div(div(-(k_th * mu), rho * T) * dT, dz);
}

// Thermophoretic drift −k_th·(mu/(rho·T))·dT/dz at the face between points 1
// and 0, at the face's means; `div` the first division, dz() read last.
template <class Div, class Dz>
double face_drift(Div div, double k_th, double T1, double T0, double mu1, double mu0, double rho1, double rho0, Dz dz) {
    const double T_f = (T1 + T0) / 2.0, mu_f = (mu1 + mu0) / 2.0, rho_f = (rho1 + rho0) / 2.0;
    const double v = div(-(k_th * mu_f), rho_f * T_f) * (T1 - T0);
    return v / dz();
}

}  // namespace pyrandel::phys
