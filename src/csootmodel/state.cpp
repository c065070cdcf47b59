// CSootModel: fields, constructor, list properties and the class tables.
#include "../physics/constants.hpp"
#include "sootmodel.hpp"

namespace pyrandel {

using bind::Ref;

BIND_TYPE_OBJECT(CSootModel)

namespace {

// Names interned once; n_pi is read from the NumPy module in init_impl.
bind::Name n_pi("pi");
bind::Name n_set_coales_type("_set_coales_type");
bind::Name n_set_validation_case("_set_validation_case");
bind::Name n_set_alpha_model("_set_alpha_model");
bind::Name n_set_PAH_growth_model("_set_PAH_growth_model");

}  // namespace

// Nothing outside the class calls these entries; their exceptions pass to the caller.
constexpr auto propagate = bind::OnError::Propagate;
// Each entry of the internal table is a propagate entry, so an exception raised in the body
// reaches the calling method unchanged.
const CSootModelVTable CSootModel::vtable = {
    .update_ROP = bind::entry<&CSootModel::update_ROP_impl, "update_ROP", propagate>(),
    .k_nuc_irrevd = bind::entry<&CSootModel::k_nuc_irrevd_impl, "k_nuc_irrevd", propagate>(),
    .update_ROP_irrevd = bind::entry<&CSootModel::update_ROP_irrevd_impl, "update_ROP_irrevd", propagate>(),
};

// Looked up on the instance, so a subclass override or an instance attribute is what gets bound,
// not the class body.
void CSootModel::bind_step(bind::Obj& field, PyObject* name) { field = bind::getattr((PyObject*)this, name); }

// Sets every default of a new instance. The selector calls look up methods on the instance, so a
// subclass can change what each selector does.
void CSootModel::init_impl() {
    rho_soot = constants.rho_soot_const;
    MW_carbon = constants.MW_carbon_const;
    MW_hydrogen = 0.00100784;  // the classic model's hydrogen
    Av = constants.Av_const;
    kB = constants.kB_const;
    R = constants.R_const;
    P_atm = constants.P_atm_const;
    Pi = constants.Pi_const;
    d_A = std::pow(3.0, 0.5) * 1.395 * 1e-10;

    inception_enabled = true;
    growth_enabled = true;
    growth_HACA_enabled = true;
    growth_PAH_adsorption_enabled = true;
    coagulation_enabled = true;
    oxidation_enabled = true;
    carbonization_enabled = false;
    scrubbing_enabled = true;
    coalescence_enabled = false;

    min_n_C = 378;
    min_n_H = 20;

    // The smallest particle's diameter uses NumPy's full pi, its surface the model's Pi.
    double np_pi = bind::as_double(bind::getattr(bind::np().get(), n_pi).get());
    // Both use the volume min_n_C·MW_carbon/(rho_soot·Av) of the smallest particle. The diameter
    // takes its cube root with NumPy's pi; the area takes the 2/3 power with Pi.
    d_p_min = std::pow(6.0 / np_pi * min_n_C * MW_carbon / (rho_soot * Av), constants.one_third_nearest_const);
    A_p_min = Pi * std::pow(6.0 / Pi * min_n_C * MW_carbon / (Av * rho_soot), 0.6666666666666666);

    // The floors are per-Avogadro values: C_tot_min is 378/Av for the default min_n_C. The four
    // soot variables start at their floors.
    N_agg_min = 1.0 / Av;
    N_pri_min = 1.0 / Av;
    C_tot_min = min_n_C / Av;
    H_tot_min = min_n_H / Av;
    N_agg = N_agg_min;
    N_pri = N_pri_min;
    C_tot = C_tot_min;
    H_tot = H_tot_min;

    PAH_growth_model = 2;
    K_REACT_prefactor = 1.0;
    Ea_REACT_prefactor = 1.0;
    k_FWD_prefactor = 1.0;
    K_PAH_ADS_prefactor = 1.0;
    Ea_PAH_ADS_prefactor = 1.0;
    modified_particle_addition = false;
    steady_state_physical_dimerization = true;
    steady_state_PAH_adsorption = true;
    use_unity_alpha = false;
    use_empirical_alpha = true;
    K_T_factor = 0.0;
    N_agg_offset = 0;
    // Positions 0 to 3 of the four soot variables N_agg, N_pri, C_tot and H_tot.
    N_pri_offset = 1;
    C_tot_offset = 2;
    H_tot_offset = 3;
    Phy_dimer_offset = -1;
    PAH_soot_offset = -1;

    // The selectors are looked up on the instance, so a subclass's override runs.
    Ref zero = bind::py(0), one = bind::py(1);
    // Called before the coalescence constants below are assigned, so the values set after it are
    // the ones that remain.
    bind::call_method((PyObject*)this, n_set_coales_type, zero.get());

    diffus_coeff_const_val = 0.0;
    t_coales_min = 1e-12;
    CtoH_crit = 2.5;
    A_carb = 485000.0;
    Ea_carb = 83680.0;

    bind::call_method((PyObject*)this, n_set_validation_case, zero.get());

    adsorb_eff = 1.0;
    cross_k_f1_prefactor = 1.0;
    cross_k_r1_prefactor = 1.0;
    cross_k_f2_prefactor = 1.0;
    cross_k_f3_prefactor = 1.0;
    HACA_prefactor = 1.0;
    alpha_constant_value = 1.0;

    // Both remaining selectors run last, once every prefactor above has its default.
    bind::call_method((PyObject*)this, n_set_alpha_model, one.get());
    bind::call_method((PyObject*)this, n_set_PAH_growth_model, one.get());
}

// ------------------------------------------------------------------ tables

namespace {

using C = CSootModel;

using Self = CSootModel;
const bind::Field fields[] = {CSM_FIELDS(BIND_ROW)};
// Fails compilation when CSM_FIELDS gains or loses a row without this count changing with it.
static_assert(std::size(fields) == 148);


// Of the list properties below, only the precursor indices and the C and H counts call
// setup_edited. Assigning them makes update_solution re-check what initialize() sized for.
BIND_METHOD_TABLES(CSM_METHODS)

PyGetSetDef props[] = {
    bind::prop<&C::get_PAH_growth_model_name, &C::set_PAH_growth_model_name, "PAH_growth_model_name">(),
    bind::prop<&C::get_alpha_model, &C::set_alpha_model, "alpha_model">(),
    bind::prop<&C::get_coalescence_type, &C::set_coalescence_type, "coalescence_type">(),
    bind::prop<&C::get_validation, &C::set_validation, "validation">(),
    bind::vec_prop<&C::PAH_indices, "PAH_index_in_gas", &C::setup_edited>(),
    bind::vec_prop<&C::soot_PAH_indices, "soot_PAH_index_in_gas">(),
    bind::vec_prop<&C::phy_dimer_indices, "phy_dimer_index_in_gas">(),
    bind::vec_prop<&C::PAH_n_C, "PAH_Number_Carbon", &C::setup_edited>(),
    bind::vec_prop<&C::PAH_n_H, "PAH_Number_Hydrogen", &C::setup_edited>(),
    bind::vec_prop<&C::stick_eff, "PAH_sticking_efficiency">(),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

bind::ClassSpec& CSootModel::spec() {
    // Built on the first call and shared by every instance afterwards.
    static bind::ClassSpec s = bind::define<CSootModel>({
        .fields = fields,
        .methods = methods,
        .bodies = bodies,
        .props = props,
        .init = bind::Init<&CSootModel::init_impl, "">::init,
        .vtable = &vtable,
        .vtable_size = sizeof vtable,
        .checksums = {0x4a76d08, 0xc59345e, 0xd578c34},
        .family = "classic",
    });
    return s;
}

}  // namespace pyrandel
