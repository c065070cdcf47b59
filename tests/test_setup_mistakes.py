"""A set-up step the caller missed is named in the message of the error it leads to; the type of the
error and the point where it is raised stay as they were."""
import contextlib
import io

import numpy as np
import pytest

import modular
from gases import INITIALIZE, MARCHES_SHORT, configured_model, rich_pah_gas
from modular import SOOT, graph, step, stirred_reactor
from modular import pah_gas as modular_pah_gas

UNEQUAL = "PAH_index_in_gas, PAH_Number_Carbon and PAH_Number_Hydrogen differ in length"
UPDATE_MWS = "the gas wrapper has no molar masses; call update_MWs(MWs) first"
SOOT_WRAPPER = ("'NoneType' object has no attribute 'soot_model': the reactor has no soot wrapper; "
                "call set_soot_wrapper(soot_wrapper) first")
SOLUTION = np.array([1e-8, 1e-7, 1e-3, 2e-4])

pytestmark = pytest.mark.filterwarnings(MARCHES_SHORT)  # the flame solvers here march a step or two


@pytest.fixture(scope="module")
def gas():
    return rich_pah_gas()


def fed(gas, soot):
    soot.update_gas(gas.T, gas.P, gas.density, gas.viscosity, gas.mean_molecular_weight, gas.X)
    return soot


def classic(gas, variant, cls=None):
    with contextlib.redirect_stdout(io.StringIO()):
        return fed(gas, configured_model(gas, ["A4"], variant, cls=cls))


def two_precursors(gas, soot):
    soot.PAH_index_in_gas = [gas.species_index("A4"), gas.species_index("A2")]
    soot.PAH_Number_Carbon = [16, 10]
    soot.PAH_Number_Hydrogen = [10, 8]


@pytest.mark.parametrize("subclass", [False, True], ids=["CSootModel", "subclass"])
@pytest.mark.parametrize("variant, change, call, exc, message", [
    ("reactive_dimerization", "precursors", "update_solution", IndexError,
     "index 1 is out of range for a native array of size 1: " + INITIALIZE),
    ("self_collision", "precursors", "S_N_agg", IndexError,
     "index 1 is out of range for a native array of size 1: " + INITIALIZE),
    ("cross_linking", "precursors", "S_C_tot", IndexError,
     "index 1 is out of bounds for axis 0 with size 1: " + INITIALIZE),
    ("self_collision", "variant", "update_solution", IndexError,
     "index 0 is out of range for a native array of size 0: " + INITIALIZE),
    ("self_collision", "variant", "S_N_agg", TypeError,
     "unsupported operand type(s) for /: 'NoneType' and 'float': " + INITIALIZE),
    ("reactive_dimerization", "lengths", "update_solution", IndexError,
     "index 1 is out of range for a native array of size 1: " + UNEQUAL),
])
def test_classic_model_names_initialize_and_the_precursor_lists(mod, gas, variant, change, call, exc, message,
                                                                subclass):
    cls = None
    if subclass:
        class cls(mod.CSootModel):
            def d_p(self):  # an override: the model takes the route by name
                return super().d_p()
    soot = classic(gas, variant, cls)
    if change == "precursors":
        two_precursors(gas, soot)
    elif change == "variant":
        soot.PAH_growth_model_name = "reactive_dimerization"
    else:
        soot.PAH_index_in_gas = [gas.species_index("A4"), gas.species_index("A2")]
    with pytest.raises(exc) as e:
        soot.update_solution(SOLUTION) if call == "update_solution" else getattr(soot, call)()
    assert str(e.value) == message
    assert e.value.args == (message,)
    if change != "lengths":
        # The step named: once done, the same calls run.
        with contextlib.redirect_stdout(io.StringIO()):
            soot.initialize()
        soot.update_solution(SOLUTION)
        assert np.isfinite([soot.S_N_agg(), soot.S_C_tot()]).all()


def test_classic_errors_of_a_model_set_up_right_keep_their_message(mod, gas):
    soot = classic(gas, "reactive_dimerization")
    with pytest.raises(IndexError) as e:
        soot.update_solution(SOLUTION[:2])
    assert str(e.value) == "index 2 is out of bounds for axis 0 with size 2"
    with pytest.raises(TypeError) as e:
        soot.update_solution([1.0, 2.0, 3.0, 4.0])
    assert "initialize" not in str(e.value)


def test_gas_wrapper_reports_name_update_MWs(mod, unraisable):
    gas = modular_pah_gas()
    sg, sw, model = graph(mod, gas)
    MWs = sg._MWs
    sg._MWs = []  # as if update_MWs had never been called
    with np.errstate(all="ignore"):
        step(sg, model, gas.T, gas.P, gas.Y, SOOT)
    reports = [u for u in unraisable if u.object == "pyrandel.lib._pyrandel.CSootGas.MW_c"]
    assert reports
    for u in reports:
        assert type(u.exc_value) is IndexError
        assert str(u.exc_value).endswith("is out of range for a native array of size 0: " + UPDATE_MWS)
    # With the molar masses, no report at all; with too few, the plain message.
    sg._MWs = MWs
    unraisable.clear()
    step(sg, model, gas.T, gas.P, gas.Y, SOOT)
    assert unraisable == []
    sg._MWs = MWs[:10]
    step(sg, model, gas.T, gas.P, gas.Y, SOOT)
    reports = [str(u.exc_value) for u in unraisable if u.object == "pyrandel.lib._pyrandel.CSootGas.MW_c"]
    assert reports and all(r.endswith("native array of size 10") for r in reports)


@pytest.mark.parametrize("cls", ["CPFRSoot", "CPSRSoot", "CConstUVSoot"])
def test_reactor_names_set_soot_wrapper(mod, cls):
    gas = modular_pah_gas()
    sg, sw, model = graph(mod, gas)
    reactor = getattr(mod, cls)(sg)
    y = np.zeros(reactor.soot_offset + 4)
    with pytest.raises(AttributeError) as e:
        reactor.derivatives(0.0, y)
    assert str(e.value) == SOOT_WRAPPER
    if cls == "CPSRSoot":
        with pytest.raises(AttributeError) as e:
            reactor.set_star()
        assert str(e.value) == SOOT_WRAPPER


# ------------------------------------------ set-up mistakes named by the call to make

NO_PAH_MODEL = ("'NoneType' object has no attribute 'create_PAH_dimer': no PAH-growth model is installed; call "
                "set_PAH_growth_model(model), which sizes it for the precursors stored here")
NO_PARTICLE_MODEL = "the soot wrapper has no particle model; call soot_wrapper.set_soot_model(model) first"
CLASSIC_FLAME = ("soot_model must be a classic CSootModel; the modular framework's flame solvers are CTempFlameSolver "
                 "(given the particle model) and CTempFlameSolverOpt, CFVSolver, CFDSolver (given the soot wrapper)")
CLASSIC_PFR = ("soot_model must be a classic CSootModel; the modular framework's plug-flow reactor is CPFRSoot, "
               "given the soot wrapper by set_soot_wrapper(soot_wrapper)")
PARTICLE_NOT_WRAPPER = ("soot_model must be the particle model, not the soot wrapper: pass soot_wrapper.soot_model "
                        "(CTempFlameSolverOpt, CFVSolver and CFDSolver take the soot wrapper)")
PARTICLE_NOT_CLASSIC = ("soot_model must be a particle model (CSootModelBase); a classic CSootModel goes to "
                        "CFlameSolver or CFlameSolverOpt")
W_SCRUB = ("the particle model's w_scrub has fewer entries than the gas wrapper has species (it is sized when the "
           "model is installed); after update_MWs install it again: soot_wrapper.set_soot_model(model)")
SET_STAR = "the inflow state is not set; set the gas wrapper to the inflow state and call set_star() first"
GEOMETRY = "area and perimeter are not set; set them (m2, m) and call initialize(), which checks the set-up"
OTHER_GAS = ("the model was set up for 56 gas species (species_names) and update_gas gave X of 53; set species_names, "
             "MWs and PAH_index_in_gas from the gas it runs on and call initialize()")
PKG = "pyrandel.lib._pyrandel."


def without_particle_model(mod, gas, reactor_cls):
    """A reactor handed a soot wrapper whose particle model was never installed; the fix installs it."""
    sg, sw, model = graph(mod, gas)
    sw.soot_model = None
    reactor = getattr(mod, reactor_cls)(sg)
    return (lambda: reactor.set_soot_wrapper(sw)), (lambda: sw.set_soot_model(model))


def stand_in_flame(gas):
    from fakes import FakeFlame
    return FakeFlame([0.0, 0.004, 0.008], [400.0, 1800.0, 1700.0], [0.8, 0.2, 0.21], [3e-5, 5.8e-5, 5.6e-5],
                     [0.3, 1.2, 1.15], np.tile(gas.X[:, None], 3), mean_molecular_weight=np.array([25.0, 26.0, 26.5]))


def flame_without_particle_model(mod, gas, solver_cls):
    """A modular flame solver handed a soot wrapper whose particle model was never installed."""
    sg, sw, model = graph(mod, gas)
    sw.soot_model = None
    flame = stand_in_flame(gas)
    return (lambda: getattr(mod, solver_cls)(sg, flame, np.linspace(0.0, 0.008, 5), sw),
            lambda: sw.set_soot_model(model))


def lost_particle_model(mod, gas):
    """A stirred reactor whose soot wrapper lost its particle model after set_star."""
    reactor, y = stirred_reactor(mod, gas, star=False)
    reactor.set_star()
    sw = reactor.soot_wrapper
    model, sw.soot_model = sw.soot_model, None
    return (lambda: reactor.derivatives(0.0, y)), (lambda: sw.set_soot_model(model))


def precursors_first(mod, gas):
    """set_precursors before set_PAH_growth_model; the fix installs the model, sized for the stored lists."""
    sg = modular.gas_wrapper(mod, gas)
    sw = mod.CSootWrapper(sg)
    pah = mod.CReactDim(sw)
    return (lambda: sw.set_precursors([gas.species_index("A4")], [16], [10])), (lambda: sw.set_PAH_growth_model(pah))


@pytest.mark.parametrize("case, message", [
    (precursors_first, NO_PAH_MODEL),
    (lambda mod, gas: without_particle_model(mod, gas, "CPFRSoot"),
     "'NoneType' object has no attribute 'min_array': " + NO_PARTICLE_MODEL),
    (lambda mod, gas: without_particle_model(mod, gas, "CPSRSoot"),
     "'NoneType' object has no attribute 'min_array': " + NO_PARTICLE_MODEL),
    (lambda mod, gas: without_particle_model(mod, gas, "CConstUVSoot"),
     "'NoneType' object has no attribute 'min_array': " + NO_PARTICLE_MODEL),
    (lost_particle_model, "'NoneType' object has no attribute 'n_eqns': " + NO_PARTICLE_MODEL),
    *[(lambda mod, gas, c=c: flame_without_particle_model(mod, gas, c),
       "'NoneType' object has no attribute 'N_agg_min': " + NO_PARTICLE_MODEL)
      for c in ("CTempFlameSolverOpt", "CFVSolver", "CFDSolver")],
], ids=["set_precursors", "CPFRSoot", "CPSRSoot", "CConstUVSoot", "derivatives", "CTempFlameSolverOpt", "CFVSolver",
        "CFDSolver"])
@pytest.mark.filterwarnings("ignore:set_star\\(\\) took the inflow from a gas wrapper:UserWarning")  # its gas holds it
def test_modular_graph_names_the_missing_installation(mod, case, message):
    mistake, fix = case(mod, modular_pah_gas())
    with pytest.raises(AttributeError) as e:
        mistake()
    assert e.value.args == (message,)
    # The call named, the same call runs.
    fix()
    mistake()


@pytest.fixture(scope="module")
def flame_parts(mod):
    """The modular graph and a classic model on the gas with the precursors, a stand-in flame over it."""
    g = modular_pah_gas()
    sg, sw, model = graph(mod, g)
    with contextlib.redirect_stdout(io.StringIO()):
        soot = configured_model(g, ["A4"], "reactive_dimerization")
    return dict(gas=g, soot_gas=sg, wrapper=sw, particle=model, classic=soot, flame=stand_in_flame(g))


def flame_solve(mod, p, cls, model):
    gas_arg = p["soot_gas"] if cls == "CTempFlameSolver" else p["gas"]
    solver = getattr(mod, cls)(gas_arg, p["flame"], np.linspace(0.0, 0.008, 5), model)
    solver.mdot_left, solver.boundary_type_right, solver.n_time_steps = 0.06, 1, 2
    with contextlib.redirect_stdout(io.StringIO()):
        solver.solve()
    return solver


def pfr_call(mod, p, model):
    reactor, y = classic_pfr(mod, p["gas"], model, area=1e-4, perimeter=0.04)
    reactor.initialize()
    return reactor(0.0, y)


@pytest.mark.parametrize("cls, given, attr, hint", [
    ("CFlameSolver", "wrapper", "N_agg_min", CLASSIC_FLAME),
    ("CFlameSolverOpt", "wrapper", "N_agg_min", CLASSIC_FLAME),
    ("CFlameSolverOpt", "particle", "update_gas", CLASSIC_FLAME),
    ("CTempFlameSolver", "wrapper", "N_agg_min", PARTICLE_NOT_WRAPPER),
    ("CTempFlameSolver", "classic", "set_vars", PARTICLE_NOT_CLASSIC),
    ("CPFRSootOde", "particle", "update_gas", CLASSIC_PFR),
    ("CPFRSootOde", "wrapper", "volume_fraction", CLASSIC_PFR),
])
def test_soot_model_of_the_wrong_framework_names_the_argument(mod, flame_parts, unraisable, cls, given, attr, hint):
    model = flame_parts[given]
    with pytest.raises(AttributeError) as e, np.errstate(all="ignore"):
        pfr_call(mod, flame_parts, model) if cls == "CPFRSootOde" else flame_solve(mod, flame_parts, cls, model)
    message = f"'{PKG}{type(model).__name__}' object has no attribute '{attr}': {hint}"
    assert e.value.args == (message,)
    # The right object runs.
    right = flame_parts["particle" if cls == "CTempFlameSolver" else "classic"]
    pfr_call(mod, flame_parts, right) if cls == "CPFRSootOde" else flame_solve(mod, flame_parts, cls, right)


@pytest.mark.parametrize("cls", ["CFlameSolverOpt", "CTempFlameSolver"])
def test_a_stand_in_model_lacking_a_name_keeps_the_plain_message(mod, flame_parts, cls):
    with pytest.raises(AttributeError) as e:
        flame_solve(mod, flame_parts, cls, object())
    assert e.value.args == ("'object' object has no attribute 'N_agg_min'",)


def test_scrubbing_into_a_w_scrub_sized_before_update_MWs_names_set_soot_model(mod, unraisable):
    gas = modular_pah_gas()
    sg, sw, model = graph(mod, gas, precursors=("A4",), MWs_last=True)
    assert len(model.w_scrub) == 0
    step(sg, model, gas.T, gas.P, gas.Y, SOOT)
    assert {u.object for u in unraisable} == {
        PKG + "CReactDim._update_w_scrub_inception", PKG + "CReactDim._update_w_scrub_PAH",
        PKG + "CFrenklachHACA._update_w_scrub_growth", PKG + "CFrenklachHACA._update_w_scrub_oxidation"}
    for u in unraisable:
        assert type(u.exc_value) is IndexError
        assert u.exc_value.args == ("Out of bounds on buffer access (axis 0): " + W_SCRUB,)
    # The call named: no report, and the results of the graph built in order, bit for bit.
    sw.set_soot_model(model)
    unraisable.clear()
    late = step(sg, model, gas.T, gas.P, gas.Y, SOOT)
    assert unraisable == []
    sg2, _, model2 = graph(mod, modular_pah_gas(), precursors=("A4",))
    right = step(sg2, model2, gas.T, gas.P, gas.Y, SOOT)
    for a, b in zip(late, right):
        assert a.tobytes() == b.tobytes()


def test_scrubbing_outside_a_w_scrub_of_the_right_length_keeps_the_plain_message(mod, unraisable):
    gas = modular_pah_gas()
    sg, sw, model = graph(mod, gas)
    sw.set_precursors([gas.n_species + 1], [16], [10])  # outside the gas: the documented plain reports
    with np.errstate(all="ignore"):
        step(sg, model, gas.T, gas.P, gas.Y, SOOT)
    scrubs = [u for u in unraisable if "_update_w_scrub" in u.object]
    assert scrubs and all(u.exc_value.args == ("Out of bounds on buffer access (axis 0)",) for u in scrubs)


def test_stirred_reactor_names_set_star(mod):
    gas = modular_pah_gas()
    reactor, y = stirred_reactor(mod, gas, star=False)
    with pytest.raises(TypeError) as e:
        reactor.derivatives(0.0, y)
    assert e.value.args == ("unsupported operand type(s) for -: 'NoneType' and 'float': " + SET_STAR,)
    reactor.set_star()
    assert np.isfinite(reactor.derivatives(0.0, y)).all()


def classic_pfr(mod, gas, soot, **attrs):
    """A plug-flow reactor on `gas`, a gas object of its own (the reactor sets its state), and a state vector."""
    reactor = mod.CPFRSootOde(gas)
    reactor.soot_model = soot
    reactor.temp_value = np.array([[0.0, 1.0], [1800.0, 1800.0]])
    for name, value in attrs.items():
        setattr(reactor, name, value)
    return reactor, np.hstack([[0.0, gas.density, 1800.0], gas.Y, SOLUTION])


def test_classic_plug_flow_names_the_cross_section(mod, gas):
    soot = classic(gas, "reactive_dimerization")
    reactor, y = classic_pfr(mod, rich_pah_gas(), soot)
    with pytest.raises(ZeroDivisionError) as e:
        reactor(0.0, y)
    assert e.value.args == ("float division: " + GEOMETRY,)
    reactor.area, reactor.perimeter = 1e-4, 0.04
    reactor.initialize()
    assert np.isfinite(reactor(0.0, y)).all()
    # The profile given as (z, T) pairs fails alike with the cross-section set: the plain message.
    reactor.temp_value = np.array([[0.0, 1800.0], [0.01, 1750.0], [1.0, 1700.0]])
    with pytest.raises(ZeroDivisionError) as e:
        reactor(0.0, y)
    assert e.value.args == ("float division",)


@pytest.mark.parametrize("attr, value, held, call", [
    ("alpha", 0.5, "a float", "S_C_tot"),
    ("alpha", None, "None", "S_C_tot"),
    ("beta_coag", 1e-16, "a float", "S_N_agg"),
    ("alpha", 0.5, "a float", "CPFRSootOde"),
])
def test_strategy_attribute_holding_a_value_is_named(mod, gas, attr, value, held, call):
    soot = classic(gas, "reactive_dimerization")
    own = getattr(soot, attr)
    setattr(soot, attr, value)
    with pytest.raises(TypeError) as e:
        if call == "CPFRSootOde":
            reactor, y = classic_pfr(mod, rich_pah_gas(), soot, area=1e-4, perimeter=0.04)
            reactor(0.0, y)
        else:
            soot.update_solution(SOLUTION)
            getattr(soot, call)()
    what = "float" if value is not None else "NoneType"
    assert e.value.args == (f"'{what}' object is not callable: {attr} holds {held}, not a function; assign a "
                            "function of no arguments (for a constant value, lambda: value)",)
    setattr(soot, attr, lambda: own())  # a function of no arguments: the step runs
    soot.update_solution(SOLUTION)
    assert np.isfinite(getattr(soot, "S_N_agg" if call == "CPFRSootOde" else call)())


@pytest.mark.parametrize("where", ["update_solution", "CPFRSootOde", "CFlameSolver", "CFlameSolverOpt"])
def test_classic_model_fed_another_gas_names_it(mod, gas, gri30, burner_flame, where):
    """A model set up on the gas with the precursors (56 species, pyrene the last) run on gri30 (53)."""
    soot = classic(gas, "reactive_dimerization")
    gri, flame = gri30, burner_flame[1]
    with pytest.raises(IndexError) as e, contextlib.redirect_stdout(io.StringIO()):
        if where == "update_solution":
            fed(gri, soot).update_solution(SOLUTION)
        elif where == "CPFRSootOde":
            reactor, y = classic_pfr(mod, gri, soot, area=1e-4, perimeter=0.04)
            reactor(0.0, y)
        else:
            solver = getattr(mod, where)(gri, flame, np.linspace(0.0, 0.008, 5), soot)
            solver.mdot_left, solver.boundary_type_right, solver.n_time_steps = 0.06, 1, 1
            solver.solve()
    assert e.value.args == ("index 55 is out of bounds for axis 0 with size 53: " + OTHER_GAS,)


def test_a_refused_argument_keeps_the_plain_message(mod, gas):
    """Where a set-up step is missing, an argument of the wrong kind still says only that."""
    soot = classic(gas, "self_collision")
    soot.PAH_growth_model_name = "reactive_dimerization"  # initialize() not run again
    with pytest.raises(TypeError) as e:
        soot.update_solution([1.0, 2.0, 3.0, 4.0])
    assert e.value.args == ("Argument 'solution' has incorrect type (expected numpy.ndarray, got list)",)
    reactor, y = stirred_reactor(mod, modular_pah_gas(), star=False)  # no set_star()
    with pytest.raises(TypeError) as e:
        reactor.derivatives(0.0, list(y))
    assert e.value.args == ("Argument 'y' has incorrect type (expected numpy.ndarray, got list)",)
