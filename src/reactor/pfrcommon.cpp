/*
 * Implements the helpers the plug-flow reactors share: cached attribute names, Python-style float
 * power, gas-state setters, the Reynolds and Fanning numbers, the assembly of the derivative
 * vector, and the Soot adapter. Each Soot method takes the C++ path when `cm` points at an exact
 * CSootModel and otherwise looks the member up on the object by name, so both kinds of model
 * answer the same calls. The result builders write doubles straight into a new array when every
 * input reads as a float64 array of one length and NumPy's own hstack is in use; otherwise they
 * use the operands' own arithmetic and hstack.
 */
#include "pfrcommon.hpp"

#include <cstring>

namespace pyrandel::pfr {

using bind::Name;

Name n_deposit_thickness_growth_rate("deposit_thickness_growth_rate");

namespace {

// gas_attr indexes this table by GasName value, so its order must match that enum entry for entry;
// Soot::update_gas also relies on the first six being T, P, density, viscosity,
// mean_molecular_weight and X.
Name n_gas[] = {Name("T"),
                Name("P"),
                Name("density"),
                Name("viscosity"),
                Name("mean_molecular_weight"),
                Name("X"),
                Name("molecular_weights"),
                Name("net_production_rates"),
                Name("partial_molar_enthalpies"),
                Name("cp"),
                Name("species_names")};
Name n_set_unnormalized_mass_fractions("set_unnormalized_mass_fractions");
Name n_TP("TP");

Name n_volume_fraction("volume_fraction");
Name n_update_gas("update_gas");
Name n_update_solution("update_solution");
Name n_update_scrub_wdot("update_scrub_wdot");
Name n_scrub_wdot("scrub_wdot");
Name n_diffus_coeff("diffus_coeff");
Name n_d_m("d_m");
// Indexed 0 to 3 in the order N_agg, N_pri, C_tot, H_tot, the same order as the switches in
// Soot::S and Soot::var and as the four soot entries of the state vector.
Name n_S[4] = {Name("S_N_agg"), Name("S_N_pri"), Name("S_C_tot"), Name("S_H_tot")};
Name n_var[4] = {Name("N_agg"), Name("N_pri"), Name("C_tot"), Name("H_tot")};
Name n_Av("Av");
Name n_steady_dimer("steady_state_physical_dimerization");
Name n_steady_PAH("steady_state_PAH_adsorption");
Name n_dimer_indices("phy_dimer_index_in_gas");
Name n_dimer_wdot("phy_dimer_wdot");
Name n_PAH_indices("soot_PAH_index_in_gas");
Name n_PAH_wdot("soot_PAH_wdot");

}  // namespace

// Example: pypow(-8.0, 1.0/3) raises TypeError, pypow(-8.0, 3.0) returns -512, pypow(0.0, -1.0)
// raises ZeroDivisionError; an infinite negative base passes through to std::pow.
double pypow(double a, double b) {
    if (a == 0.0 && b < 0.0) bind::raise(PyExc_ZeroDivisionError, "0.0 cannot be raised to a negative power");
    if (a < 0.0 && std::isfinite(a) && b != std::floor(b)) bind::raise(PyExc_TypeError, "must be real number, not complex");
    return std::pow(a, b);
}

// --------------------------------------------------------------- gas object

Ref gas_attr(PyObject* gas, int which) { return bind::getattr(gas, n_gas[which]); }

void set_composition(PyObject* gas, PyObject* Y) { bind::call_method(gas, n_set_unnormalized_mass_fractions, Y); }

void set_TP(PyObject* gas, double T, double P) {
    // T and P go in one tuple so the single TP assignment sets both together.
    Ref tp = bind::tuple_of({bind::py(T).get(), bind::py(P).get()});
    bind::setattr(gas, n_TP, tp.get());
}

double gas_density(PyObject* gas) { return bind::as_double(gas_attr(gas, g_density).get()); }

namespace {

// Uses the operands' own multiply and divide, so NumPy's broadcasting and dtype rules decide the
// result.
Ref dY_plain(PyObject* w, PyObject* MW, double rho_u) {
    Ref p = Ref::steal(PyNumber_Multiply(w, MW));
    return Ref::steal(PyNumber_TrueDivide(p.get(), bind::py(rho_u).get()));
}

Ref dY_soot(PyObject* w, PyObject* s, PyObject* MW, PyObject* Y, PyObject* m_loss, double rho_u) {
    Ref ws = Ref::steal(PyNumber_Add(w, s));
    Ref p = Ref::steal(PyNumber_Multiply(ws.get(), MW));
    Ref q = Ref::steal(PyNumber_Multiply(Y, m_loss));
    Ref d = Ref::steal(PyNumber_Subtract(p.get(), q.get()));
    Ref r = Ref::steal(PyNumber_TrueDivide(d.get(), bind::py(rho_u).get()));
    // Where the operands' arithmetic yields something other than an ndarray, a TypeError names
    // both the type produced and ndarray.
    if (!PyObject_TypeCheck(r.get(), (PyTypeObject*)bind::g.ndarray))
        bind::raisef(PyExc_TypeError, "Cannot convert %.200s to %.200s", Py_TYPE(r.get())->tp_name,
                     ((PyTypeObject*)bind::g.ndarray)->tp_name);
    return r;
}

}  // namespace

Ref result_plain(double h0, double h1, double h2, PyObject* w, PyObject* MW, double rho_u) {
    // A zero rho_u skips the direct loop, leaving that division to the operands' own arithmetic in
    // the fallback.
    if (rho_u != 0.0 && bind::own_hstack()) {
        F64 a(w), b(MW);
        if (a.ok() && b.ok() && a.size() == b.size()) {
            const Py_ssize_t n = a.size();
            Ref out = bind::new_array(3 + n);
            F64 o(out.get(), true);
            o[0] = h0;
            o[1] = h1;
            o[2] = h2;
            // Example: w = 2e-3 kmol/(m3 s), MW = 16 kg/kmol, rho_u = 0.5 gives 2e-3·16/0.5 =
            // 0.064.
            for (Py_ssize_t i = 0; i < n; ++i) o[3 + i] = a[i] * b[i] / rho_u;
            return out;
        }
    }
    Ref dY = dY_plain(w, MW, rho_u);
    return hstack({h0, h1, h2}, dY.get(), {});
}

Ref result_soot(double h0, double h1, double h2, PyObject* w, PyObject* s, PyObject* MW, PyObject* Y,
                PyObject* m_loss, double rho_u, const double (&tail)[4]) {
    // m_loss must be a Python float or NumPy float64, which subclasses float, so PyFloat_AS_DOUBLE
    // below can read it.
    if (rho_u != 0.0 && bind::float_or_np_float64(m_loss) &&
        bind::own_hstack()) {
        F64 a(w), c(s), b(MW), y(Y);
        // n of -1 when w cannot be read makes every size comparison below fail, sending the call
        // to the fallback.
        const Py_ssize_t n = a.ok() ? a.size() : -1;
        if (a.ok() && b.ok() && c.ok() && y.ok() && b.size() == n && c.size() == n && y.size() == n) {
            const double ml = PyFloat_AS_DOUBLE(m_loss);
            Ref out = bind::new_array(3 + n + 4);
            F64 o(out.get(), true);
            o[0] = h0;
            o[1] = h1;
            o[2] = h2;
            // Example: w = 1, s = 0.5, MW = 12, Y = 0.1, m_loss = 2, rho_u = 4 gives ((1.5·12) −
            // 0.1·2)/4 = 4.45.
            for (Py_ssize_t i = 0; i < n; ++i) o[3 + i] = ((a[i] + c[i]) * b[i] - y[i] * ml) / rho_u;
            // The four soot derivatives follow the n species entries, giving 3 + n + 4 elements in
            // all.
            for (int k = 0; k < 4; ++k) o[3 + n + k] = tail[k];
            return out;
        }
    }
    Ref dY = dY_soot(w, s, MW, Y, m_loss, rho_u);
    return hstack({h0, h1, h2}, dY.get(), {tail[0], tail[1], tail[2], tail[3]});
}

double reynolds_of(const bind::Obj& gas_field, double u, double area, double perimeter) {
    // Holding the reference keeps the gas alive while its attributes are read.
    Ref g = gas_field.hold();
    PyObject* gas = g.get();
    Ref rho = gas_attr(gas, g_density);
    // Density times velocity goes through Python number arithmetic, so whatever type the gas
    // returns for density does the multiplication.
    Ref ru = Ref::steal(PyNumber_Multiply(rho.get(), bind::py(u).get()));
    // Example: area 1e-4 m2 and perimeter 0.04 m give Dh = 0.01 m.
    const double Dh = bind::fdiv(4 * area, perimeter);
    Ref num = Ref::steal(PyNumber_Multiply(ru.get(), bind::py(Dh).get()));
    Ref mu = gas_attr(gas, g_viscosity);
    return bind::as_double(Ref::steal(PyNumber_TrueDivide(num.get(), mu.get())).get());
}

double fanning_of(double re) {
    // Example: re = 10000 gives re^0.25 = 10 and a friction factor of 0.0791/10 = 0.00791.
    Ref p = Ref::steal(PyNumber_Power(bind::py(re).get(), bind::py(0.25).get(), Py_None));
    Ref q = Ref::steal(PyNumber_TrueDivide(bind::py(0.0791).get(), p.get()));
    return bind::as_double(q.get());
}

int soot_start(PyObject* gas, int Y_offset) {
    Ref names = gas_attr(gas, g_species_names);
    // Example: Y_offset 3 and 50 species give a soot block starting at 53.
    return bind::as_int(bind::py((int64_t)(Y_offset + bind::length(names.get()))).get());
}

// --------------------------------------------------------------- soot model

double Soot::volume_fraction() {
    if (cm) return cm->volume_fraction();
    return bind::as_double(bind::call_method(obj.get(), n_volume_fraction).get());
}

void Soot::update_gas(PyObject* gas) {
    Ref v[6];
    // Relies on the first six GasName values being these six quantities in this order.
    for (int k = 0; k < 6; ++k) v[k] = gas_attr(gas, k);  // T, P, density, viscosity, mean_molecular_weight, X
    if (cm) {
        double T = bind::as_double(v[0].get()), P = bind::as_double(v[1].get());
        double rho = bind::as_double(v[2].get()), mu = bind::as_double(v[3].get());
        double mw = bind::as_double(v[4].get());
        cm->update_gas(T, P, rho, mu, mw, bind::Arg<bind::NDArray>::from(v[5].get(), "X"));
        return;
    }
    // The generic model receives the same six values positionally, in the same order as the C++
    // body.
    bind::call_method(obj.get(), n_update_gas, v[0].get(), v[1].get(), v[2].get(), v[3].get(), v[4].get(),
                      v[5].get());
}

void Soot::update_solution(PyObject* tail) {
    if (cm) cm->update_solution(bind::Arg<bind::NDArray>::from(tail, "solution"));
    else bind::call_method(obj.get(), n_update_solution, tail);
}

void Soot::update_scrub_wdot() {
    if (cm) cm->update_scrub_wdot();
    else bind::call_method(obj.get(), n_update_scrub_wdot);
}

// The exact model's array is borrowed from the model itself; the generic path reads the attribute
// afresh.
Ref Soot::scrub_wdot() { return cm ? Ref::borrow(cm->scrub_wdot) : bind::getattr(obj.get(), n_scrub_wdot); }

double Soot::diffus_coeff() {
    // Even for an exact CSootModel this goes through call_strategy, so a strategy the model
    // carries is still honoured.
    if (cm) return bind::as_double(bind::call_strategy(obj.get(), cm->diffus_coeff, CSootModel::spec()).get());
    return bind::as_double(bind::call_method(obj.get(), n_diffus_coeff).get());
}

double Soot::d_m() {
    if (cm) return cm->d_m();
    return bind::as_double(bind::call_method(obj.get(), n_d_m).get());
}

// In the C++ path any i other than 0, 1 or 2 gives S_H_tot; the generic path indexes n_S directly,
// so i must stay within 0 to 3.
double Soot::S(int i) {
    if (cm) {
        Ref r;
        switch (i) {
            case 0: r = cm->S_N_agg(); break;
            case 1: r = cm->S_N_pri(); break;
            case 2: r = cm->S_C_tot(); break;
            default: r = cm->S_H_tot(); break;
        }
        return bind::as_double(r.get());
    }
    return bind::as_double(bind::call_method(obj.get(), n_S[i]).get());
}

double Soot::var(int i) {
    if (cm) {
        switch (i) {
            case 0: return cm->N_agg;
            case 1: return cm->N_pri;
            case 2: return cm->C_tot;
            default: return cm->H_tot;
        }
    }
    return bind::as_double(bind::getattr(obj.get(), n_var[i]).get());
}

double Soot::Av() { return cm ? cm->Av : bind::as_double(bind::getattr(obj.get(), n_Av).get()); }

bool Soot::steady_dimer() {
    return cm ? cm->steady_state_physical_dimerization : bind::as_bool(bind::getattr(obj.get(), n_steady_dimer).get());
}
bool Soot::steady_PAH() {
    return cm ? cm->steady_state_PAH_adsorption : bind::as_bool(bind::getattr(obj.get(), n_steady_PAH).get());
}
Ref Soot::dimer_indices() {
    // The exact model's index vectors become new Python lists on each call.
    return cm ? bind::list_of(cm->phy_dimer_indices) : bind::getattr(obj.get(), n_dimer_indices);
}
Ref Soot::dimer_wdot() { return cm ? Ref::borrow(cm->phy_dimer_wdot) : bind::getattr(obj.get(), n_dimer_wdot); }
Ref Soot::PAH_indices() { return cm ? bind::list_of(cm->soot_PAH_indices) : bind::getattr(obj.get(), n_PAH_indices); }
Ref Soot::PAH_wdot() { return cm ? Ref::borrow(cm->soot_PAH_wdot) : bind::getattr(obj.get(), n_PAH_wdot); }

}  // namespace pyrandel::pfr
