"""Set-up mistakes that give numbers, not errors, and that the module can see before it runs: it
warns (UserWarning) naming the precursor or the argument, and computes what it computed before.
Correct input gives no warning."""
import contextlib
import io
import pickle
import re
import warnings

import numpy as np
import pytest

from gases import INITIALIZE, PAH_DATA, SHORT_MARCH, configured_model, rich_pah_gas
from modular import SOOT, graph, step, stirred_reactor
from modular import flame_solver as modular_flame_solver
from modular import pah_gas as modular_pah_gas

SOLUTION = np.array([1e-8, 1e-7, 1e-3, 2e-4])
VARIANTS = ["reactive_dimerization", "irreversible_dimerization", "self_collision", "self_collision_lump",
            "cross_linking"]
CLASSIC_ARGS = ("PAH_index_in_gas", "PAH_Number_Carbon", "PAH_Number_Hydrogen", "MWs")
MODULAR_ARGS = ("PAH_indices", "PAH_n_C", "PAH_n_H", "update_MWs")


@pytest.fixture(scope="module")
def gas():
    return rich_pah_gas()


def model(gas, names, variant, **attrs):
    with contextlib.redirect_stdout(io.StringIO()):
        soot = configured_model(gas, names, variant, **attrs)
        if variant.startswith("self_collision"):
            soot.initialize_stick_eff()
    return soot


def sources(gas, soot):
    soot.update_gas(gas.T, gas.P, gas.density, gas.viscosity, gas.mean_molecular_weight, gas.X)
    soot.update_solution(SOLUTION)
    return np.array([soot.S_N_agg(), soot.S_N_pri(), soot.S_C_tot(), soot.S_H_tot()])


def texts(record):
    return [str(w.message) for w in record]


def twice(gas, name, args):
    return (f"precursor {name} (gas species {gas.species_index(name)}) is listed twice in {args[0]}, at positions "
            "0 and 1: its dimers and its growth count more than once; list each species once")


def heavier(gas, name, n_C, n_H, MW, args):
    atoms = 0.012011 * n_C + 0.001008 * n_H
    return (f"precursor {name} (gas species {gas.species_index(name)}): {n_C:g} C and {n_H:g} H atoms weigh "
            f"{atoms:.4g} kg/mol, its molar mass in {args[3]} is {MW:.4g} kg/mol; check {args[1]} and {args[2]} "
            f"(carbon and hydrogen swapped?) and that {args[3]} is in kg/mol (a lumped species whose molar mass "
            "differs on purpose may ignore this)")


# ------------------------------------------------------------ a precursor listed twice

@pytest.mark.parametrize("variant, ratio", [("reactive_dimerization", 3.0), ("irreversible_dimerization", 2.0),
                                            ("self_collision", 2.0), ("cross_linking", 2.0)])
def test_classic_precursor_listed_twice_warns_at_initialize(gas, variant, ratio):
    with pytest.warns(UserWarning) as record:
        soot = model(gas, ["A4", "A4"], variant)
    assert texts(record) == [twice(gas, "A4", CLASSIC_ARGS)]
    # Only a warning: the doubled inception stands (reactive dimerisation forms three pairs of one species).
    once = model(gas, ["A4"], variant)
    np.testing.assert_allclose(sources(gas, soot)[0] / sources(gas, once)[0], ratio, rtol=1e-3)


@pytest.mark.parametrize("named", [True, False], ids=["species indices set", "no species indices"])
def test_modular_precursor_listed_twice_warns_at_set_precursors(mod, named):
    gas = modular_pah_gas()
    sg, sw, m = graph(mod, gas)
    if not named:
        sg.set_species_indices(None)
    A2 = gas.species_index("A2")
    with pytest.warns(UserWarning) as record:
        sw.set_precursors([A2, gas.species_index("A4"), A2], [10, 16, 10], [8, 10, 8])
    expected = twice(gas, "A2", MODULAR_ARGS).replace("positions 0 and 1", "positions 0 and 2")
    if not named:
        expected = expected.replace(f"A2 (gas species {A2})", f"gas species {A2}")
    assert texts(record) == [expected]
    assert sw.PAH_growth_model.n_PAHs == 3  # stored and sized as given


# ------------------------------------- a precursor swapped after initialize(), same count

@pytest.mark.parametrize("variant", VARIANTS)
def test_classic_precursor_swapped_without_initialize_warns_once_at_the_next_step(gas, variant):
    soot = model(gas, ["A1", "A4"], variant)
    sources(gas, soot)
    soot.PAH_index_in_gas = [gas.species_index("A1"), gas.species_index("A2")]
    soot.PAH_Number_Carbon, soot.PAH_Number_Hydrogen = [6, 10], [6, 8]
    soot.update_gas(gas.T, gas.P, gas.density, gas.viscosity, gas.mean_molecular_weight, gas.X)
    with pytest.warns(UserWarning) as record:
        soot.update_solution(SOLUTION)
    A2, A4 = gas.species_index("A2"), gas.species_index("A4")
    assert texts(record) == [f"precursor 1 is now A2 (gas species {A2}, 10 C, 8 H), initialize() sized the model "
                             f"for A4 (gas species {A4}, 16 C, 10 H): " + INITIALIZE]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        sources(gas, soot)  # once per change
        # The step named: after it the model gives what a model set up for the new precursors gives.
        with contextlib.redirect_stdout(io.StringIO()):
            soot.initialize()
        if variant.startswith("self_collision"):
            soot.initialize_stick_eff()
        assert sources(gas, soot).tobytes() == sources(gas, model(gas, ["A1", "A2"], variant)).tobytes()


def test_the_swap_warned_of_as_an_error_leaves_the_step_done(gas):
    """The warning comes after update_solution's writes: raised as an error, the model holds the step's state."""
    states = []
    for action in ("ignore", "error"):
        soot = model(gas, ["A1", "A4"], "reactive_dimerization")
        sources(gas, soot)
        soot.PAH_index_in_gas = [gas.species_index("A1"), gas.species_index("A2")]
        soot.PAH_Number_Carbon, soot.PAH_Number_Hydrogen = [6, 10], [6, 8]
        before = pickle.dumps(soot)
        with warnings.catch_warnings():
            warnings.simplefilter(action)
            with pytest.raises(UserWarning) if action == "error" else contextlib.nullcontext():
                soot.update_solution(2 * SOLUTION)
        states.append(pickle.dumps(soot))
    assert states[0] == states[1] != before


def test_classic_lists_assigned_again_or_changed_back_give_no_warning(gas):
    soot = model(gas, ["A2", "A4"], "reactive_dimerization")
    expected = sources(gas, soot)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        soot.PAH_index_in_gas = soot.PAH_index_in_gas
        soot.PAH_Number_Carbon = [10.0, 16.0]
        assert sources(gas, soot).tobytes() == expected.tobytes()
        soot.PAH_Number_Hydrogen = [8, 12]
        soot.PAH_Number_Hydrogen = [8, 10]
        assert sources(gas, soot).tobytes() == expected.tobytes()
        # A restored model knows nothing of an earlier initialize() and does not guess.
        restored = pickle.loads(pickle.dumps(soot))
        assert sources(gas, restored).tobytes() == expected.tobytes()


# --------------------------------------------- molar masses that do not fit the species

@pytest.mark.parametrize("change, count", [(lambda m: m[:-1], 55), (lambda m: np.append(m, 0.1), 57)],
                         ids=["shorter", "longer"])
def test_classic_MWs_of_another_length_warns_at_initialize(gas, change, count):
    with pytest.warns(UserWarning) as record:
        model(gas, ["A2"], "reactive_dimerization", MWs=change(gas.molecular_weights / 1000.0))
    assert texts(record) == [f"MWs holds {count} molar masses for the 56 species of species_names: give every gas "
                             "species' molar mass in kg/mol, in the gas object's order (gas.molecular_weights / 1000)"]


@pytest.mark.parametrize("mistake", ["counts swapped", "kg/kmol"])
def test_classic_atoms_that_do_not_make_the_molar_mass_warn_at_initialize(gas, mistake):
    n_C, n_H = (10, 16) if mistake == "counts swapped" else (16, 10)
    scale = 1.0 if mistake == "counts swapped" else 1000.0
    MW = gas.molecular_weights[gas.species_index("A4")] / 1000.0 * scale
    with pytest.warns(UserWarning) as record:
        soot = model(gas, ["A4"], "reactive_dimerization", PAH_Number_Carbon=[n_C], PAH_Number_Hydrogen=[n_H],
                     MWs=gas.molecular_weights / 1000.0 * scale)
    assert texts(record) == [heavier(gas, "A4", n_C, n_H, MW, CLASSIC_ARGS)]
    assert np.isfinite(sources(gas, soot)).all()  # a warning: it still runs


@pytest.mark.parametrize("mistake", ["counts swapped", "kg/kmol", "lumped"])
def test_modular_atoms_that_do_not_make_the_molar_mass_warn_at_set_precursors(mod, mistake):
    gas = modular_pah_gas()
    sg, sw, m = graph(mod, gas, precursors=("A4",))
    idx = gas.species_index("A4")
    n_C, n_H = (10, 16) if mistake == "counts swapped" else (16, 10)
    if mistake == "kg/kmol":
        sg.update_MWs(gas.molecular_weights)
    elif mistake == "lumped":  # a pseudo-species standing for several PAHs, its molar mass their mean
        sg.update_MWs(np.where(np.arange(gas.n_species) == idx, 0.26, gas.molecular_weights / 1000.0))
    with pytest.warns(UserWarning) as record:
        sw.set_precursors([idx], [n_C], [n_H])
    assert texts(record) == [heavier(gas, "A4", n_C, n_H, sg.MWs[idx], MODULAR_ARGS)]
    out, src, w = step(sg, m, gas.T, gas.P, gas.Y, SOOT)
    assert np.isfinite(src).all()


# ----------------------------------------------------------- a negative time step

def flame_solver(mod, burner_flame, name, dt):
    import cantera as ct

    gas, flame = burner_flame
    grid = np.linspace(0.0, flame.grid[-1], 9)
    if name.startswith("CFlame"):
        g = ct.Solution("gri30.yaml")
        soot = model(g, ["C2H2"], "reactive_dimerization")
        s = getattr(mod, name)(g, flame, grid, soot)
        s.mdot_left = flame.density[0] * flame.velocity[0]
        s.boundary_type_right = 1
    else:
        s = modular_flame_solver(mod, name, flame, grid)[0]
    s.n_time_steps, s.dt = 2, dt
    return s


@pytest.mark.parametrize("name", ["CFlameSolver", "CFlameSolverOpt", "CTempFlameSolver", "CTempFlameSolverOpt",
                                  "CFVSolver", "CFDSolver"])
def test_flame_solvers_warn_of_a_negative_time_step_once_per_solve(mod, burner_flame, name):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        warnings.filterwarnings("ignore", SHORT_MARCH)  # two steps, on purpose
        forward = flame_solver(mod, burner_flame, name, 1e-6)
        with contextlib.redirect_stdout(io.StringIO()):
            forward.solve()
    s = flame_solver(mod, burner_flame, name, -1e-6)
    with pytest.warns(UserWarning, match=re.escape(
            "dt is -1e-06 s: the time step must be positive; a negative one marches backwards in time and the "
            "soot goes negative")) as record:
        with contextlib.redirect_stdout(io.StringIO()), np.errstate(all="ignore"):
            s.solve()
    assert len([w for w in record if w.category is UserWarning]) == 1  # once per solve, not per step


# ------------------------------------------------- the stirred reactor's residence time

@pytest.fixture
def stirred(mod):
    return stirred_reactor(mod, modular_pah_gas())


def test_stirred_reactor_warns_of_a_negative_residence_time(stirred):
    r, y = stirred
    r.phy_restime = 1e-3
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        forward = r.derivatives(0.0, y).copy()
    r.phy_restime = -1e-3
    with pytest.warns(UserWarning) as record:
        backward = r.derivatives(0.0, y).copy()
    assert texts(record) == ["phy_restime is -0.001 s: the residence time must be positive; a negative one drives "
                             "the state away from the inflow state"]
    # Only a warning: the relaxation term changes sign, the source terms do not.
    soot = slice(r.soot_offset, None)
    np.testing.assert_allclose(backward[soot] + forward[soot], 2 * r.source_term_array, rtol=1e-12)
    # Once per value, not per evaluation; another negative value is warned of again.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert r.derivatives(0.0, y).tobytes() == backward.tobytes()
    r.phy_restime = -2e-3
    with pytest.warns(UserWarning, match="^phy_restime is -0.002 s: the residence time must be positive"):
        r.derivatives(0.0, y)


def test_stirred_reactor_zero_residence_time_keeps_its_error(stirred):
    r, y = stirred
    r.phy_restime = 0.0
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(ZeroDivisionError, match="^float division$"):
            r.derivatives(0.0, y)


# ---------------------------------------------------------------- correct input

def test_correct_set_ups_give_no_warning(mod, gas):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        for variant in VARIANTS:
            soot = model(gas, ["A1", "A2", "A4"], variant)
            assert np.isfinite(sources(gas, soot)).all()
            with contextlib.redirect_stdout(io.StringIO()):
                soot.initialize()  # again, on the same lists
            sources(gas, soot)
        g = modular_pah_gas()
        sg, sw, m = graph(mod, g)
        sw.set_precursors([g.species_index(p) for p in PAH_DATA], [d[0] for d in PAH_DATA.values()],
                          [d[1] for d in PAH_DATA.values()])
        step(sg, m, g.T, g.P, g.Y, SOOT)
