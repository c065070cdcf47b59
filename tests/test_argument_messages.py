"""A value given where another kind goes is named in the message it leads to: the argument or field, what it
takes and the call that gives it; the type of the error and its text stay, the hint comes after ": "."""
import ast
import contextlib
import io
import os

import numpy as np
import pytest

import modular
from gases import MARCHES_SHORT, configured_model, rich_pah_gas
from modular import SOOT, graph, step, stirred_reactor

SOLUTION = np.array([1e-8, 1e-7, 1e-3, 2e-4])
ODEINT = "the right-hand side takes (t, y) and scipy.integrate.odeint calls f(y, t); pass tfirst=True"


def numpy_refusal(value):
    """NumPy's own text for float(value), which the hints follow."""
    try:
        float(value)
    except TypeError as e:
        return str(e)
    pytest.skip("this NumPy converts a one-element array to a number")


def classic(gas, variant="reactive_dimerization"):
    with contextlib.redirect_stdout(io.StringIO()):
        return configured_model(gas, ["A4"], variant)


def fed(soot, gas, **given):
    args = dict(T=gas.T, P=gas.P, density=gas.density, viscosity=gas.viscosity, mean_MW=gas.mean_molecular_weight,
                X=gas.X)
    soot.update_gas(**dict(args, **given))
    return soot


def sources(soot):
    soot.update_solution(SOLUTION)
    soot.update_scrub_wdot()
    return [soot.S_N_agg(), soot.S_N_pri(), soot.S_C_tot(), soot.S_H_tot(), *soot.scrub_wdot]


def same_bits(a, b):
    assert np.asarray(a, float).tobytes() == np.asarray(b, float).tobytes()


# ------------------------------------------------------------ names where codes or indices go

@pytest.mark.parametrize("given", ["set_precursors", "field"])
def test_precursor_names_where_indices_go(mod, given):
    gas = modular.pah_gas()
    sg, sw, model = graph(mod, gas)
    with pytest.raises(TypeError) as e:
        if given == "set_precursors":
            sw.set_precursors(["A4"], [16], [10])
        else:
            sw.PAH_indices = [gas.species_index("A2"), "A4"]
    assert e.value.args == ("an integer is required: PAH_indices are the precursors' indices in the gas (ints), not "
                            'their names: pass gas.species_index("A4")',)
    # The call named: the bits of a graph built with the index.
    sw.set_precursors([gas.species_index("A4")], [16], [10])
    sg2, _, model2 = graph(mod, modular.pah_gas(), precursors=("A4",))
    for a, b in zip(step(sg, model, gas.T, gas.P, gas.Y, SOOT), step(sg2, model2, gas.T, gas.P, gas.Y, SOOT)):
        same_bits(a, b)


def test_an_index_of_another_kind_keeps_the_plain_message(mod):
    sw = graph(mod, modular.pah_gas())[1]
    with pytest.raises(TypeError) as e:
        sw.set_precursors([None], [16], [10])
    assert e.value.args == ("an integer is required",)


@pytest.mark.parametrize("field, value, hint, fix, name", [
    ("PAH_growth_model", "cross_linking", '4 for "cross_linking"', "PAH_growth_model_name", "cross_linking"),
    ("PAH_growth_model", "crosslinking", "1 to 5", "PAH_growth_model_name", "cross_linking"),
    ("_alpha_model", "composition", '2 for "composition"', "alpha_model", "composition"),
])
def test_classic_code_field_given_a_name(mod, field, value, hint, fix, name):
    gas = rich_pah_gas()
    soot = classic(gas)
    with pytest.raises(TypeError) as e:
        setattr(soot, field, value)
    assert e.value.args == (f"an integer is required: {field} takes the integer code ({hint}); the name goes to "
                            f"{fix}",)
    # The name where the hint puts it: the bits of a model set up with it.
    setattr(soot, fix, name)
    with contextlib.redirect_stdout(io.StringIO()):
        soot.initialize()
        right = configured_model(gas, ["A4"], "reactive_dimerization", **{fix: name})
    same_bits(sources(fed(soot, gas)), sources(fed(right, gas)))


def stirred(mod, gas, mode="isothermal"):
    reactor, y = stirred_reactor(mod, gas)
    reactor.temperature_solver_type = mode
    return reactor, y


def test_temperature_mode_given_its_name(mod):
    gas = modular.pah_gas()
    reactor, y = stirred(mod, gas, "energy_equation")
    with pytest.raises(TypeError) as e:
        reactor.temperature_solver = "isothermal"
    assert e.value.args == ('an integer is required: temperature_solver takes the integer code (3 for "isothermal"); '
                            "the name goes to temperature_solver_type",)
    reactor.temperature_solver_type = "isothermal"
    same_bits(reactor.derivatives(0.0, y), stirred(mod, modular.pah_gas())[0].derivatives(0.0, y))


# ------------------------------------------------------------ arrays where numbers go, and shapes

@pytest.mark.parametrize("arg", ["T", "density"])
def test_update_gas_given_a_one_element_array(mod, arg):
    gas = rich_pah_gas()
    soot = classic(gas)
    value = np.array([getattr(gas, arg)])
    with pytest.raises(TypeError) as e:
        fed(soot, gas, **{arg: value})
    assert e.value.args == (f"{numpy_refusal(value)}: {arg} takes a number, not an array of shape (1,)",)
    same_bits(sources(fed(soot, gas, **{arg: value[0]})), sources(fed(classic(gas), gas)))


def test_update_gas_given_mole_fractions_as_a_column(mod):
    gas = rich_pah_gas()
    soot = fed(classic(gas), gas, X=gas.X[:, None])  # stored as given: the step reads it
    with pytest.raises(TypeError) as e:
        soot.update_solution(SOLUTION)
    assert e.value.args == (f"{numpy_refusal(gas.X[:1, None])}: X of update_gas takes the mole fractions as a "
                            "one-dimensional array of shape (56,), not an array of shape (56, 1)",)
    same_bits(sources(fed(soot, gas, X=gas.X[:, None].ravel())), sources(fed(classic(gas), gas)))


@pytest.mark.parametrize("arg, value, hint", [
    ("T", np.array([1800.0]), "T takes a number, not an array of shape (1,)"),
    ("X", "column", "X takes the mole fractions as a one-dimensional array of shape (56,), not an array of shape "
                    "(56, 1)"),
])
def test_gas_wrapper_update_names_the_argument(mod, arg, value, hint):
    gas = modular.pah_gas()
    sg = modular.gas_wrapper(mod, gas)
    args = dict(T=gas.T, P=gas.P, X=gas.X, rho=gas.density, mu=gas.viscosity, mean_MW=gas.mean_molecular_weight)
    bad = gas.X[:, None] if arg == "X" else value
    with pytest.raises(TypeError) as e:
        sg.update(**dict(args, **{arg: bad}))
    assert e.value.args == (f"{numpy_refusal(np.zeros(1)[:, None] if arg == 'X' else bad)}: {hint}",)
    sg.update(**args)
    right = modular.gas_wrapper(mod, gas)
    right.update(**args)
    same_bits(sg._X, right._X)
    assert (sg._T, sg._P, sg._mean_MW) == (right._T, right._P, right._mean_MW)


@pytest.mark.parametrize("method", ["fill_source_term_array", "fill_soot_array"])
def test_fill_given_a_list(mod, method):
    gas = modular.pah_gas()
    sg, sw, model = graph(mod, gas)
    ref = step(sg, model, gas.T, gas.P, gas.Y, SOOT)
    name = method[len("fill_"):]
    with pytest.raises(TypeError) as e:
        getattr(model, method)([0.0] * 4)
    assert e.value.args == (f"a bytes-like object is required, not 'list': {name} takes a writable NumPy float64 "
                            f"array of n_eqns (4) entries, which {method} fills in place: np.zeros(4)",)
    out = np.zeros(4)
    getattr(model, method)(out)
    same_bits(out, ref[0] if method == "fill_soot_array" else ref[1])


# ------------------------------------------------------------ the constructor's order

@pytest.mark.filterwarnings(MARCHES_SHORT)
@pytest.mark.parametrize("cls", ["CFlameSolver", "CFlameSolverOpt"])
def test_classic_flame_solver_given_the_flame_first(mod, burner_flame, cls):
    gas, flame = burner_flame
    grid = np.linspace(0.0, 0.008, 5)

    def soot():
        with contextlib.redirect_stdout(io.StringIO()):
            return configured_model(gas, ["C2H2"], "reactive_dimerization")

    def solved(solver):
        solver.mdot_left, solver.boundary_type_right, solver.n_time_steps = 0.06, 1, 2
        with contextlib.redirect_stdout(io.StringIO()):
            solver.solve()
        return np.array([solver.N_agg_n, solver.N_pri_n, solver.C_tot_n, solver.H_tot_n], float)

    model = soot()
    with pytest.raises(AttributeError) as e:
        getattr(mod, cls)(flame, gas, grid, model)
    assert e.value.args == (f"'{type(flame).__name__}' object has no attribute 'species_names': {cls} takes (phase, "
                            "flame, grid, soot_model): the gas object first, then the flame",)
    same_bits(solved(getattr(mod, cls)(gas, flame, grid, model)), solved(getattr(mod, cls)(gas, flame, grid, soot())))


# ------------------------------------------------------------ odeint's order f(y, t)

def classic_pfr(mod, cls):
    gas = rich_pah_gas()
    reactor = getattr(mod, cls)(rich_pah_gas())
    reactor.soot_model = fed(classic(gas), gas)
    reactor.area, reactor.perimeter = 1e-4, 0.04
    reactor.temp_value = np.array([[0.0, 1.0], [1800.0, 1800.0]])
    if cls == "CPFROde":
        reactor.soot_enabled = True  # the temperature from the energy balance
    else:
        reactor.initialize()
    return reactor, np.hstack([[0.0, gas.density, 1800.0], gas.Y, SOLUTION])


def modular_reactor(mod, cls):
    gas = modular.pah_gas()
    if cls == "CPSRSoot":
        reactor, y = stirred(mod, gas)
        return reactor.derivatives, y
    sg, sw, _ = graph(mod, gas)
    reactor = getattr(mod, cls)(sg)
    reactor.set_soot_wrapper(sw)
    reactor.temperature_solver_type = "isothermal"
    reactor.P, reactor.T = gas.P, gas.T
    return reactor.derivatives, np.hstack([[gas.density, gas.T], gas.Y, SOOT])


@pytest.mark.parametrize("cls", ["CPFROde", "CPFRSootOde", "CPSRSoot", "CConstUVSoot"])
def test_odeint_names_tfirst(mod, cls):
    odeint = pytest.importorskip("scipy.integrate").odeint

    classic_call = cls.startswith("CPFR")
    f, y0 = classic_pfr(mod, cls) if classic_call else modular_reactor(mod, cls)
    ts = [0.0, 1e-7]
    with pytest.raises(TypeError) as e, np.errstate(all="ignore"):
        odeint(f, y0, ts)
    given = "y given a float" if classic_call else f"t given an array of shape ({y0.size},)"
    plain = "object of type 'float' has no len()" if classic_call else numpy_refusal(y0)
    assert e.value.args == (f"{plain}: {given}: {ODEINT}",)
    with np.errstate(all="ignore"):
        same_bits(odeint(f, y0, ts, tfirst=True), odeint(lambda y, t: f(t, y).copy(), y0, ts))


def test_a_time_of_another_kind_keeps_the_plain_message(mod):
    f, y = modular_reactor(mod, "CPSRSoot")
    with pytest.raises(TypeError) as e:
        f("0", y)
    assert e.value.args == ("must be real number, not str",)


# ------------------------------------------------------------ the name properties in the stubs

def stub_literals():
    """{alias: names} of the stub's Literal aliases, and {(class, property): alias} of their use."""
    import pyrandel.lib
    path = os.path.join(pyrandel.lib.__path__[0], "_pyrandel.pyi")
    with open(path) as f:
        tree = ast.parse(f.read())
    aliases = {n.targets[0].id: ast.literal_eval(n.value.slice) for n in tree.body
               if isinstance(n, ast.Assign) and isinstance(n.value, ast.Subscript) and ast.unparse(n.value.value) ==
               "Literal"}
    used = {}
    for cls in (n for n in tree.body if isinstance(n, ast.ClassDef)):
        for fn in (n for n in cls.body if isinstance(n, ast.FunctionDef)):
            if fn.returns is not None and ast.unparse(fn.returns) in aliases:
                used[(cls.name, fn.name)] = ast.unparse(fn.returns)
    return aliases, used


def owners(mod):
    gas = modular.pah_gas()
    sg, sw, model = graph(mod, gas)
    return {"CSootModel": mod.CSootModel(), "CFrenklachHACA": sw.surface_reactions_model,
            "CSootModelBase": model, "ReactorBase": mod.CPSRSoot(sg)}


def test_stub_literals_are_the_names_each_property_takes(mod):
    aliases, used = stub_literals()
    assert sorted(used) == [("CFrenklachHACA", "alpha_model"), ("CSootModel", "PAH_growth_model_name"),
                            ("CSootModel", "alpha_model"), ("CSootModelBase", "diffusion_coeff_type"),
                            ("ReactorBase", "temperature_solver_type")]
    objects = owners(mod)
    for (cls, prop), alias in used.items():
        obj = objects[cls]
        for name in aliases[alias]:  # each name is taken and read back
            setattr(obj, prop, name)
            assert getattr(obj, prop) == name
        with pytest.raises(Exception):  # and no other
            setattr(obj, prop, aliases[alias][0].upper())
