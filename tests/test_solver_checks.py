"""What the flame solvers and the modular reactors see of their own set-up: a march shorter than the
residence time on the grid, a velocity that is not positive everywhere, an inflow taken from a gas wrapper
never set (UserWarning); and errors that name their own cause (a zero mdot_left, floors at zero, a reactor
pressure never assigned, a temperature code that is no mode), type and original text kept. After the named
fix the numbers are those of a correct set-up; a correct set-up says nothing."""
import contextlib
import io
import pickle
import types
import warnings

import numpy as np
import pytest

from gases import NO_MDOT_LEFT, configured_model, rich_pah_gas
from modular import SOOT, graph
from modular import flame_solver as modular_flame_solver
from modular import pah_gas as modular_pah_gas

ct = pytest.importorskip("cantera")

SOLVERS = ["CFlameSolver", "CFlameSolverOpt", "CTempFlameSolver", "CTempFlameSolverOpt", "CFVSolver", "CFDSolver"]
PROFILES = ("grid", "T", "density", "viscosity", "velocity", "mean_molecular_weight", "X")
VARS = ("N_agg", "N_pri", "C_tot", "H_tot")


def short_march(marched, residence):
    return (f"the time marched, {marched:.3g} s (dt times n_time_steps, summed over the solve() calls since "
            f"construction), is shorter than the residence time on the grid, {residence:.3g} s (the integral of "
            "dz/u_gas): the soot has not yet crossed the flame and its profile is not the steady one; call solve() "
            "again to continue the march, to at least twice the residence time")


def not_one_way(u, z):
    return (f"the flame's velocity is not positive at every point of the grid ({u:g} m/s at z = {z:g} m): the flame "
            "solvers carry the soot one way, from the left end to the right, and give numbers with no meaning "
            "where the gas flows back or stands (a counterflow flame, a stagnation or impinging-jet flame at its "
            "wall); hand over a flame whose gas flows one way, such as a burner-stabilised or a free flame")


def texts(record):
    return [str(w.message) for w in record if w.category is UserWarning]


@contextlib.contextmanager
def silent():
    """Every UserWarning an error, NumPy's floating-point reports and the lines "Time Step = k" left out."""
    with warnings.catch_warnings(), contextlib.redirect_stdout(io.StringIO()), np.errstate(all="ignore"):
        warnings.simplefilter("error", UserWarning)
        yield


def march(s, steps=None, dt=None):
    """solve() with the steps and time step given (the solver's own otherwise); the soot arrays as bytes."""
    if steps is not None:
        s.n_time_steps = steps
    if dt is not None:
        s.dt = dt
    with contextlib.redirect_stdout(io.StringIO()):
        s.solve()
    return [np.array(getattr(s, v + "_n"), float).tobytes() for v in VARS]


def profiles(flame, **changed):
    """The flame's profiles as plain arrays (they pickle) and its pressure, some replaced."""
    p = {k: np.array(getattr(flame, k)) for k in PROFILES}
    p["P"] = float(flame.P)
    p.update(changed)
    return types.SimpleNamespace(**p)


@pytest.fixture(scope="module")
def classic_model():
    g = ct.Solution("gri30.yaml")
    with contextlib.redirect_stdout(io.StringIO()):
        return g, configured_model(g, ["C2H2"], "reactive_dimerization")


def solver(mod, name, flame, classic_model, n=9):
    """Flame solver `name` on `flame` over n points from its first to its last, an outlet at the right; the
    classic ones and CTempFlameSolver with the burner's mass flux at the left."""
    grid = np.linspace(flame.grid[0], flame.grid[-1], n)
    if name.startswith("CFlame"):
        g, soot = classic_model
        s = getattr(mod, name)(g, flame, grid, soot)
        s.mdot_left = flame.density[0] * flame.velocity[0]
        s.boundary_type_right = 1
    else:
        s = modular_flame_solver(mod, name, flame, grid)[0]
    return s


def residence(s):
    z = np.array(s.grid if type(s).__name__ in ("CFVSolver", "CFDSolver") else s.z, float)
    return np.trapezoid(1.0 / np.array(s.u_gas, float), z)


# ------------------------------------------------------------- a march shorter than the residence time

@pytest.mark.parametrize("name", SOLVERS)
def test_a_short_march_warns_once_naming_both_times_and_solve_again_continues(mod, burner_flame, classic_model, name):
    flame = burner_flame[1]
    s = solver(mod, name, flame, classic_model)
    with pytest.warns(UserWarning) as record:
        march(s, 100, 1e-4)  # 10 ms of a flame the gas crosses in some 34
    t = residence(s)
    assert 0.02 < t < 0.05
    assert texts(record) == [short_march(100 * 1e-4, t)]
    # Once per object and residence time: a second short leg says nothing more.
    with silent():
        march(s, 100)
    # Legs whose time step changes: 20 ms of 1e-4 s and then 1e-5 s steps pass the residence time, although
    # the steps of the last leg, 1e-5 s each, would not: silent, and the soot that of one uninterrupted march.
    with silent():
        legs = march(s, int(round((t - 0.02) / 1e-5)) + 100, 1e-5)
    whole = solver(mod, name, flame, classic_model)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", UserWarning)
        march(whole, 200, 1e-4)
    with silent():
        assert march(whole, int(round((t - 0.02) / 1e-5)) + 100, 1e-5) == legs


@pytest.mark.parametrize("name", SOLVERS)
def test_a_march_of_three_residence_times_is_silent(mod, burner_flame, classic_model, name):
    flame = burner_flame[1]
    t = np.trapezoid(1.0 / flame.velocity, flame.grid)  # the README's `residence`, on the flame's own grid
    s = solver(mod, name, flame, classic_model)
    with silent():
        march(s, int(3 * t / 1e-4), 1e-4)


@pytest.mark.parametrize("name", SOLVERS)
def test_a_restored_solver_says_nothing_of_a_march_it_cannot_know(mod, burner_flame, classic_model, name):
    """The checkpoint recipe with a first leg short of the residence time: the restored solver does not know
    how long it marched before and says nothing of it; its second leg passes the residence time and gives the
    bits of the uninterrupted march, which is silent too."""
    flame = profiles(burner_flame[1])
    s = solver(mod, name, flame, classic_model)
    with pytest.warns(UserWarning, match="^the time marched"):
        march(s, 200, 1e-4)
    restored = pickle.loads(pickle.dumps(s))
    with silent():
        assert march(restored, 10) + march(restored, 190) == march(s, 10) + march(s, 190)


@pytest.mark.parametrize("copied", [False, True], ids=["constructed", "restored"])
def test_a_new_march_of_the_grid_solvers_counts_from_zero(mod, burner_flame, classic_model, copied):
    """create_solution_vector() puts the soot back to the floors: the time marched starts again too, also on a
    restored solver, which knows its march from then on."""
    s = solver(mod, "CFVSolver", profiles(burner_flame[1]), classic_model)
    with silent():
        march(s, 700, 1e-4)
    if copied:
        s = pickle.loads(pickle.dumps(s))
    s.create_solution_vector()
    with pytest.warns(UserWarning, match="^the time marched, 0.01 s "):
        march(s, 100)


def test_a_solve_without_steps_and_a_negative_time_step_name_no_short_march(mod, burner_flame, classic_model):
    s = solver(mod, "CFlameSolverOpt", burner_flame[1], classic_model)
    with silent():
        march(s, 0)  # the profiles only
    with pytest.warns(UserWarning) as record, np.errstate(all="ignore"):
        march(s, 2, -1e-6)
    assert texts(record) == ["dt is -1e-06 s: the time step must be positive; a negative one marches backwards in "
                             "time and the soot goes negative"]


# -------------------------------------------------------- a velocity not positive at every point

@pytest.mark.parametrize("name", SOLVERS)
def test_a_flow_that_turns_back_warns_once_per_object_and_change(mod, burner_flame, classic_model, name):
    flame = burner_flame[1]
    one_way = profiles(flame)
    # A stagnation plane at two thirds of the domain: the gas beyond it flows back to it.
    turning = profiles(flame, velocity=np.array(flame.velocity) * (1.0 - 1.5 * flame.grid / flame.grid[-1]))
    s = solver(mod, name, turning, classic_model)
    with pytest.warns(UserWarning) as record, np.errstate(all="ignore"):
        march(s, 3, 1e-5)
    z = np.array(s.grid if name in ("CFVSolver", "CFDSolver") else s.z, float)
    u = np.array(s.u_gas, float)
    first = np.argmax(u <= 0.0)
    assert texts(record) == [not_one_way(u[first], z[first])]  # and no word of the march's length
    with warnings.catch_warnings(), np.errstate(all="ignore"), contextlib.redirect_stdout(io.StringIO()):
        warnings.simplefilter("error")
        s.solve()  # the same flame: said once
    # A flame that flows one way re-arms the check; the turning flame again is named again.
    s.flame = one_way
    with pytest.warns(UserWarning, match="^the time marched"), np.errstate(all="ignore"):
        march(s)
    s.flame = turning
    with pytest.warns(UserWarning) as record, np.errstate(all="ignore"):
        march(s)
    assert texts(record) == [not_one_way(u[first], z[first])]


# --------------------------------------------------------------------------- no mdot_left

@pytest.mark.parametrize("name", ["CFlameSolverOpt", "CTempFlameSolver"])
def test_a_zero_mdot_left_names_it_in_the_zero_division(mod, burner_flame, classic_model, name):
    flame = burner_flame[1]
    s = solver(mod, name, flame, classic_model)
    mdot = s.mdot_left
    s.mdot_left = 0.0
    with pytest.raises(ZeroDivisionError) as e, contextlib.redirect_stdout(io.StringIO()):
        s.solve()
    assert e.value.args == ("float division: " + NO_MDOT_LEFT,)
    # The named fix: the same solver then marches as one set up right from the start.
    s.mdot_left = mdot
    right = solver(mod, name, flame, classic_model)
    with silent():
        assert march(s, 700, 1e-4) == march(right, 700, 1e-4)


def test_a_direct_solve_tdma_keeps_its_plain_message(mod, burner_flame, classic_model):
    s = solver(mod, "CFlameSolverOpt", burner_flame[1], classic_model)
    s.mdot_left = 0.0
    with pytest.raises(ZeroDivisionError) as e:
        s.solve_TDMA([1.0], [0.0, 1.0], [1.0], [1.0, 1.0])
    assert e.value.args == ("float division",)


def test_the_numpy_solver_warns_of_a_zero_mdot_left_once_per_solve(mod, burner_flame, classic_model):
    flame = burner_flame[1]
    s = solver(mod, "CFlameSolver", flame, classic_model)
    s.mdot_left = 0.0
    for _ in range(2):
        with pytest.warns(UserWarning) as record, np.errstate(all="ignore"):
            march(s, 3, 1e-4)
        assert texts(record)[0] == "the soot is NaN: " + NO_MDOT_LEFT
        assert texts(record).count("the soot is NaN: " + NO_MDOT_LEFT) == 1
        assert np.isnan(np.array(s.C_tot_n)).all()
    # The named fix on a new solver: silent, finite soot.
    right = solver(mod, "CFlameSolver", flame, classic_model)
    with silent():
        march(right, 700, 1e-4)
    assert np.isfinite(right.C_tot_n).all()


# ------------------------------------------------------------------------- floors at zero

FLOORS = ("N_agg_min", "N_pri_min", "C_tot_min", "H_tot_min")
FLOORS_TAIL = ("not positive, and update_solution divides by N_agg, N_pri and C_tot, which it lifts to their "
               "floors; keep the floors positive: the defaults, one smallest particle per kg of gas, stand for no soot")
ZERO_FLOORS = "N_agg_min, N_pri_min and C_tot_min are " + FLOORS_TAIL


@pytest.mark.parametrize("zero, message", [
    (FLOORS, "float division: " + ZERO_FLOORS),
    (("N_pri_min",), "float division: N_pri_min is " + FLOORS_TAIL),
    (("C_tot_min", "H_tot_min"), "float division by zero: C_tot_min is " + FLOORS_TAIL),
])
def test_floors_at_zero_are_named_in_update_solution(mod, zero, message):
    gas = rich_pah_gas()
    with contextlib.redirect_stdout(io.StringIO()):
        soot = configured_model(gas, ["A4"], "reactive_dimerization")
    soot.update_gas(gas.T, gas.P, gas.density, gas.viscosity, gas.mean_molecular_weight, gas.X)
    defaults = [getattr(soot, f) for f in FLOORS]
    for f in zero:
        setattr(soot, f, 0.0)
    with pytest.raises(ZeroDivisionError) as e:
        soot.update_solution(np.zeros(4))
    assert e.value.args == (message,)
    # Soot above the floors divides by nothing that is zero; the default floors stand for no soot.
    soot.update_solution(np.array([1e-8, 1e-7, 1e-3, 2e-4]))
    for f, v in zip(FLOORS, defaults):
        setattr(soot, f, v)
    soot.update_solution(np.zeros(4))
    assert [soot.N_agg, soot.N_pri, soot.C_tot, soot.H_tot] == defaults


@pytest.mark.parametrize("name", ["CFlameSolver", "CFlameSolverOpt"])
def test_a_flame_solver_started_from_zero_floors_names_them(mod, burner_flame, name):
    flame = burner_flame[1]
    g = ct.Solution("gri30.yaml")
    with contextlib.redirect_stdout(io.StringIO()):
        soot = configured_model(g, ["C2H2"], "reactive_dimerization")
    defaults = [getattr(soot, f) for f in FLOORS]
    for f in FLOORS:
        setattr(soot, f, 0.0)
    s = solver(mod, name, flame, (g, soot))
    with pytest.raises(ZeroDivisionError) as e, contextlib.redirect_stdout(io.StringIO()):
        s.solve()
    assert e.value.args == ("float division: " + ZERO_FLOORS,)
    for f, v in zip(FLOORS, defaults):
        setattr(soot, f, v)
    with silent():
        fixed = march(solver(mod, name, flame, (g, soot)), 700, 1e-4)
    with contextlib.redirect_stdout(io.StringIO()):
        fresh = configured_model(g, ["C2H2"], "reactive_dimerization")
    with silent():
        assert fixed == march(solver(mod, name, flame, (g, fresh)), 700, 1e-4)


# ------------------------------------------------------------------------------ the reactors

def reactor(mod, cls, P=True, code=3):
    """Reactor `cls` on the modular graph at the rich state of the gas, isothermal at 1800 K (unless `code`)."""
    gas = modular_pah_gas()
    sg, sw, _ = graph(mod, gas)
    r = getattr(mod, cls)(sg)
    r.set_soot_wrapper(sw)
    if P:
        r.P = gas.P
    r.temperature_solver = code
    if code == 3:
        r.T = 1800.0
    if cls == "CPSRSoot":
        sg.update_thermo_TPUY(gas.T, gas.P, gas.Y)
        r.set_star()
        r.phy_restime = 1e-3
    head = [0.0, gas.density, 1800.0] if cls == "CPFRSoot" else [gas.density, 1800.0]
    return r, np.hstack([head, gas.Y, SOOT])


def cantera_says(**state):
    """Cantera's own message for the state the reactor hands the gas."""
    g = modular_pah_gas()
    with pytest.raises(ct.CanteraError) as e:
        if "P" in state:
            g.TP = 1800.0, state["P"]
        else:
            g.TP = state["T"], 101325.0
    return e.value.args[0]


@pytest.mark.parametrize("cls", ["CPFRSoot", "CPSRSoot"])
def test_a_reactor_pressure_never_assigned_is_named(mod, cls):
    r, y = reactor(mod, cls, P=False)
    with pytest.raises(ct.CanteraError) as e:
        r.derivatives(0.0, y)
    assert type(e.value) is ct.CanteraError
    assert e.value.args == (cantera_says(P=0.0) + ": P is not set (0 until assigned); set reactor.P in Pa, "
                            "for example gas.P",)
    r.P = 101325.0
    right, _ = reactor(mod, cls)
    with silent():
        assert r.derivatives(0.0, y).tobytes() == right.derivatives(0.0, y).tobytes()


@pytest.mark.parametrize("cls", ["CPFRSoot", "CPSRSoot", "CConstUVSoot"])
def test_a_temperature_code_that_is_no_mode_is_stored_and_named(mod, cls):
    r, y = reactor(mod, cls, code=7)
    assert r.temperature_solver == 7
    with pytest.raises(ct.CanteraError) as e:
        r.derivatives(0.0, y)
    assert e.value.args == (cantera_says(T=0.0) + ": temperature_solver is 7, which is no temperature mode, so "
                            "the attribute T (0 K until set) is taken; give one of the codes 0 (profile_length), "
                            "1 (profile_time), 2 (energy_equation), 3 (isothermal), or the name in "
                            "temperature_solver_type",)
    r.temperature_solver_type = "isothermal"
    r.T = 1800.0
    right, _ = reactor(mod, cls)
    with silent():
        assert r.derivatives(0.0, y).tobytes() == right.derivatives(0.0, y).tobytes()


def test_other_reactor_errors_keep_their_message(mod):
    r, y = reactor(mod, "CConstUVSoot", P=False)  # the constant-volume reactor hands the gas no P
    y[0] = 0.0
    with pytest.raises(ct.CanteraError) as e:
        r.derivatives(0.0, y)
    assert not e.value.args[0].endswith("gas.P")


# ----------------------------------------------------------------- the stirred reactor's inflow

SET_STAR = ("set_star() took the inflow from a gas wrapper whose state was never set: Y_star and h_star are "
            "whatever its gas object holds; set the wrapper to the inflow state, soot_gas.update_thermo_TPUY(T, P, "
            "Y) (or soot_gas.update_thermo() from the gas object), then call set_star()")


def test_set_star_on_a_gas_wrapper_never_set_warns(mod):
    gas = modular_pah_gas()
    sg, sw, _ = graph(mod, gas)
    r = mod.CPSRSoot(sg)
    r.set_soot_wrapper(sw)
    with pytest.warns(UserWarning) as record:
        r.set_star()
    assert texts(record) == [SET_STAR]
    assert np.array_equal(r.Y_star, gas.Y)  # taken all the same
    # The named fix: the wrapper at the inflow state, then set_star(): silent, the inflow of a correct set-up.
    r.P, r.T, r.temperature_solver, r.phy_restime = gas.P, 1800.0, 3, 1e-3
    y = np.hstack([[gas.density, 1800.0], gas.Y, SOOT])
    with silent():
        sg.update_thermo()
        r.set_star()
        right, _ = reactor(mod, "CPSRSoot")
        assert r.derivatives(0.0, y).tobytes() == right.derivatives(0.0, y).tobytes()


def test_set_star_after_the_wrapper_had_a_state_is_silent_whatever_the_gas_holds_now(mod):
    gas = modular_pah_gas()
    sg, sw, _ = graph(mod, gas)
    r = mod.CPSRSoot(sg)
    r.set_soot_wrapper(sw)
    with silent():
        sg.update_thermo_TPX(1500.0, gas.P, gas.X)
        gas.TPX = 1800.0, gas.P, "CH4:1, O2:2, N2:7.52"  # the gas object set directly afterwards: its state counts
        r.set_star()
    assert np.array_equal(r.Y_star, gas.Y)


def test_set_star_of_a_wrapper_that_keeps_its_state_itself_is_silent(mod):
    gas = modular_pah_gas()

    class OwnState(mod.CSootGas):
        def update_thermo_TPUY(self, T, P, UY):  # keeps the state elsewhere
            self.cantera_gas.TPY = T, P, UY

    sg = OwnState(gas)
    sg.update_MWs(gas.molecular_weights / 1000.0)
    sg.set_species_indices({n: i for i, n in enumerate(gas.species_names)})
    _, sw, _ = graph(mod, gas)
    r = mod.CPSRSoot(sg)
    r.set_soot_wrapper(sw)
    with silent():
        r.set_star()

