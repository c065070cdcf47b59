"""More set-up mistakes the classes can see: a gas switched under a model without initialize(), a model
installed into another soot wrapper than the one it was built on, a species-index map of another gas, and a
negative residence time in a long integration. Each warns (UserWarning) once, naming the cause and the fix;
the fix gives the bits of a correct set-up; correct set-ups (oxygenated and nitrogen precursors among them)
stay silent."""
import contextlib
import io
import pickle
import warnings

import numpy as np
import pytest

from gases import INITIALIZE, PAH_DATA, RICH_FLAME_X, pah_gas, species_yaml
from modular import SOOT, gas_wrapper, graph, molar_masses, step
from test_setup_checks import VARIANTS, model, sources, texts

RD = "reactive_dimerization"

# Precursors with O or N, their true formulas; thermo and transport borrowed from the PAH of about their size
# (they take part in no reaction).
HETERO = {"C6H5OH": ({"C": 6, "H": 6, "O": 1}, "A1"), "C12H8O": ({"C": 12, "H": 8, "O": 1}, "A2"),
          "C9H7N": ({"C": 9, "H": 7, "N": 1}, "A2")}
HETERO_X = RICH_FLAME_X + ", C6H5OH:1e-4, C12H8O:2e-5, C9H7N:2e-5"


def gas_of(species, X=RICH_FLAME_X):
    """A gas of these species (gri30's reactions) at 1800 K, 1 atm, mole fractions X."""
    import cantera as ct

    base = ct.Solution("gri30.yaml")
    gas = ct.Solution(thermo="ideal-gas", kinetics="gas", transport_model="mixture-averaged", species=species,
                      reactions=base.reactions())
    gas.TPX = 1800.0, 101325.0, X
    return gas


def reordered(first=(), swap=None):
    """gri30 with A1, A2, A4 (the rich PAH gas) with the species `first` moved to the front and the pair
    `swap` exchanged."""
    species = pah_gas()[0].species()
    names = [s.name for s in species]
    if swap:
        i, j = names.index(swap[0]), names.index(swap[1])
        species[i], species[j] = species[j], species[i]
    species = [s for s in species if s.name in first] + [s for s in species if s.name not in first]
    return gas_of(species)


def hetero_gas():
    """The rich PAH gas plus phenol, dibenzofuran and quinoline."""
    import cantera as ct

    extra = []
    for name, (composition, like) in HETERO.items():
        s = ct.Species(name, composition)
        borrowed = ct.Species.from_yaml(species_yaml(like, PAH_DATA[like]))
        s.thermo, s.transport = borrowed.thermo, borrowed.transport
        extra.append(s)
    return gas_of(pah_gas()[0].species() + extra, HETERO_X)


@pytest.fixture(scope="module")
def gas():
    return reordered()


def switch_to(soot, new, precursors=None):
    """species_names and MWs (and the precursor lists) of the gas `new`, no initialize()."""
    soot.species_names = list(new.species_names)
    soot.MWs = new.molecular_weights / 1000.0
    if precursors is not None:
        soot.PAH_index_in_gas = [new.species_index(p) for p in precursors]


def initialize(soot, variant):
    with contextlib.redirect_stdout(io.StringIO()):
        soot.initialize()
    if variant.startswith("self_collision"):
        soot.initialize_stick_eff()


# ----------------------- the classic model: species_names and MWs switched without initialize()

def species_moved(now, j, found, fix=""):
    return (f"species_names holds {now} at gas species {j}, where initialize() found {found}: initialize() has not "
            f"run since species_names or MWs were set; {fix}call initialize()")


@pytest.mark.parametrize("variant", VARIANTS)
def test_classic_species_switched_names_what_initialize_saw(gas, variant):
    # The precursor index follows the new gas, pyrene first: named by the species initialize() saw there.
    soot = model(gas, ["A4"], variant)
    sources(gas, soot)
    new = reordered(first=("A4",))
    switch_to(soot, new, ["A4"])
    with pytest.warns(UserWarning) as record:
        sources(new, soot)
    assert texts(record) == [f"precursor 0 is now A4 (gas species 0, 16 C, 10 H), initialize() sized the model for "
                             f"A4 (gas species {gas.species_index('A4')}, 16 C, 10 H): " + INITIALIZE]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        initialize(soot, variant)
        assert sources(new, soot).tobytes() == sources(new, model(new, ["A4"], variant)).tobytes()


@pytest.mark.parametrize("swap, precursor, fix", [
    (("OH", "H2O"), "A4", ""),
    (("A4", "A2"), "A4", "set PAH_index_in_gas from the new species list and ")],
    ids=["key species moved", "precursor moved"])
def test_classic_species_switched_without_initialize_warns_once(gas, swap, precursor, fix):
    soot = model(gas, ["A1", precursor], RD)
    right = sources(gas, soot)
    new = reordered(swap=swap)
    switch_to(soot, new)
    j = gas.species_index(swap[0])
    found = swap[0] if fix == "" else f"precursor 1, {swap[0]}"
    with pytest.warns(UserWarning) as record:
        stale = sources(new, soot)
    assert texts(record) == [species_moved(swap[1], j, found, fix)]
    assert not np.allclose(stale, right)  # the numbers the warning is about
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert sources(new, soot).tobytes() == stale.tobytes()  # once per change
        if fix:
            soot.PAH_index_in_gas = [new.species_index("A1"), new.species_index(precursor)]
        initialize(soot, RD)
        assert sources(new, soot).tobytes() == sources(new, model(new, ["A1", precursor], RD)).tobytes()
        # The same gas in another order gives the same sources.
        np.testing.assert_allclose(sources(new, soot), right, rtol=1e-12)


def test_classic_species_assigned_again_switched_with_initialize_or_pickled_give_no_warning(gas):
    soot = model(gas, ["A1", "A2", "A4"], RD)
    expected = sources(gas, soot)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        switch_to(soot, gas)  # the same gas again, new objects
        soot.MWs = soot.MWs.copy()
        del soot.species_names
        soot.species_names = list(gas.species_names)
        assert sources(gas, soot).tobytes() == expected.tobytes()
        restored = pickle.loads(pickle.dumps(soot))
        assert sources(gas, restored).tobytes() == expected.tobytes()
        for new in (reordered(first=("A4",)), reordered(swap=("OH", "H2O"))):
            switch_to(soot, new, ["A1", "A2", "A4"])
            initialize(soot, RD)
            assert sources(new, soot).tobytes() == sources(new, model(new, ["A1", "A2", "A4"], RD)).tobytes()
            switch_to(restored, new, ["A1", "A2", "A4"])  # restored: no earlier initialize() known, no guess
            sources(new, restored)


# ------------------------------------------------------- precursors with O or N atoms

@pytest.fixture(scope="module")
def hetero():
    return hetero_gas()


@pytest.mark.parametrize("variant", VARIANTS)
def test_classic_oxygen_and_nitrogen_precursors_give_no_warning(hetero, variant):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        soot = model(hetero, ["A2", *HETERO, "A4"], variant)
        assert np.isfinite(sources(hetero, soot)).all()


def test_modular_oxygen_and_nitrogen_precursors_give_no_warning(mod, hetero):
    names = ["A2", *HETERO, "A4"]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        sg, sw, m = graph(mod, hetero)
        sw.set_precursors([hetero.species_index(n) for n in names], [hetero.n_atoms(n, "C") for n in names],
                          [hetero.n_atoms(n, "H") for n in names])
        assert np.isfinite(step(sg, m, hetero.T, hetero.P, hetero.Y, SOOT)[1]).all()


@pytest.mark.parametrize("name", ["C12H8O", "C9H7N"])  # phenol's counts are equal
def test_swapped_counts_of_an_oxygen_or_nitrogen_precursor_still_warn(mod, hetero, name):
    n_C, n_H = hetero.n_atoms(name, "C"), hetero.n_atoms(name, "H")
    j, MW = hetero.species_index(name), hetero.molecular_weights[hetero.species_index(name)] / 1000.0
    atoms = 0.012011 * n_H + 0.001008 * n_C

    def text(args):
        return (f"precursor {name} (gas species {j}): {n_H:g} C and {n_C:g} H atoms weigh {atoms:.4g} kg/mol, its "
                f"molar mass in {args[3]} is {MW:.4g} kg/mol; check {args[1]} and {args[2]} (carbon and hydrogen "
                f"swapped?) and that {args[3]} is in kg/mol (a lumped species whose molar mass differs on purpose "
                "may ignore this)")

    with pytest.warns(UserWarning) as record:
        model(hetero, [name], RD, PAH_Number_Carbon=[n_H], PAH_Number_Hydrogen=[n_C])
    assert texts(record) == [text(("PAH_index_in_gas", "PAH_Number_Carbon", "PAH_Number_Hydrogen", "MWs"))]
    sg, sw, m = graph(mod, hetero)
    with pytest.warns(UserWarning) as record:
        sw.set_precursors([j], [n_H], [n_C])
    assert texts(record) == [text(("PAH_indices", "PAH_n_C", "PAH_n_H", "update_MWs"))]


# ------------------------------------------ a model built on another soot wrapper

def second_wrapper(mod, gas):
    """A gas wrapper and soot wrapper on `gas` with a PAH-growth model, the precursors and surface reactions,
    no particle model."""
    sg = gas_wrapper(mod, gas)
    sw = mod.CSootWrapper(sg)
    sw.set_PAH_growth_model(mod.CReactDim(sw))
    names = ("A1", "A4")
    sw.set_precursors([gas.species_index(p) for p in names], [PAH_DATA[p][0] for p in names],
                      [PAH_DATA[p][1] for p in names])
    sw.set_surface_reactions_model(mod.CFrenklachHACA(sw))
    return sg, sw


MODELS = [("set_soot_model", "CMonodisperseSootModel", "particle model"),
          ("set_PAH_growth_model", "CReactDim", "PAH-growth model"),
          ("set_surface_reactions_model", "CFrenklachHACA", "surface-reactions model")]


@pytest.mark.parametrize("setter, cls, what", MODELS, ids=[m[1] for m in MODELS])
def test_a_model_built_on_another_soot_wrapper_warns_at_installation(mod, gas, setter, cls, what):
    first = graph(mod, reordered())[1]
    other = reordered()
    other.TP = 1500.0, 2 * 101325.0  # another state: the numbers tell the wrappers apart
    state = other.T, other.P, other.Y.copy()  # as given: setting it renormalises the gas's own Y
    sg, sw = second_wrapper(mod, other)
    if setter != "set_soot_model":
        sw.set_soot_model(mod.CMonodisperseSootModel(sw))
    with pytest.warns(UserWarning) as record:
        getattr(sw, setter)(getattr(mod, cls)(first))
    assert texts(record) == [f"the {what} {cls} was built on another soot wrapper and reads that one, not this one; "
                             "build it on the wrapper it is installed into: "
                             f"soot_wrapper.{setter}({cls}(soot_wrapper))"]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        getattr(sw, setter)(getattr(mod, cls)(sw))  # the fix
        fixed = step(sg, sw.soot_model, *state, SOOT)
        sg2, sw2 = second_wrapper(mod, other)
        sw2.set_soot_model(mod.CMonodisperseSootModel(sw2))
        right = step(sg2, sw2.soot_model, *state, SOOT)
    assert [a.tobytes() for a in fixed] == [a.tobytes() for a in right]


def test_models_on_their_own_wrapper_or_pickled_give_no_warning(mod, gas):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        sg, sw, m = graph(mod, gas)
        for setter, cls, _ in MODELS:
            getattr(sw, setter)(getattr(sw, setter.removeprefix("set_")) if setter != "set_soot_model"
                                else sw.soot_model)  # installed again
        restored = pickle.loads(pickle.dumps(sw))
        assert restored.soot_model.soot_wrapper is restored
        restored.set_soot_model(restored.soot_model)


# ------------------------------------------------ a species-index map of another gas

def test_a_species_index_map_of_another_gas_warns(mod, gas):
    new = reordered(first=("A4",))
    state = new.T, new.P, new.Y.copy()
    sg = mod.CSootGas(new)
    sg.update_MWs(molar_masses(new))
    with pytest.warns(UserWarning) as record:
        sg.set_species_indices({n: i for i, n in enumerate(gas.species_names)})
    assert texts(record) == ["species_index_dict gives H2 the index 0, where the gas object has A4 and holds H2 at 1: "
                             "the map is of another gas; build it from the gas this wrapper holds: "
                             "set_species_indices({name: i for i, name in enumerate(gas.species_names)})"]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        sg.set_species_indices({n: i for i, n in enumerate(new.species_names)})  # the fix
        sw = mod.CSootWrapper(sg)
        sw.set_PAH_growth_model(mod.CReactDim(sw))
        sw.set_precursors([new.species_index("A4")], [16], [10])
        sw.set_surface_reactions_model(mod.CFrenklachHACA(sw))
        sw.set_soot_model(mod.CMonodisperseSootModel(sw))
        fixed = step(sg, sw.soot_model, *state, SOOT)
        sg2, sw2, m2 = graph(mod, new, precursors=("A4",))
        right = step(sg2, m2, *state, SOOT)
    assert [a.tobytes() for a in fixed] == [a.tobytes() for a in right]


def test_species_index_maps_of_the_gas_give_no_warning(mod, gas):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        for g in (gas, reordered(first=("A4",)), reordered(swap=("OH", "H2O"))):
            sg = gas_wrapper(mod, g)
            sg.set_species_indices({n: g.species_index(n) for n in ("C2H2", "H2", "H", "O2", "OH", "H2O", "CO")})
            # A name the gas lacks standing for one of its species (a lumped PAH, another mechanism's spelling).
            sg.set_species_indices({"PAH": g.species_index("A4"), "c2h2": g.species_index("C2H2")})
            sg.set_species_indices(None)
            sg.set_species_indices({})
            sg.set_species_indices({n: i for i, n in enumerate(g.species_names)})
            pickle.loads(pickle.dumps(sg))


# -------------------------------------- the stirred reactor's residence time, once per value

def stirred(mod, gas):
    sg, sw, m = graph(mod, gas)
    r = mod.CPSRSoot(sg)
    r.set_soot_wrapper(sw)
    r.P, r.T = gas.P, gas.T
    sg.update_thermo_TPUY(gas.T, gas.P, gas.Y)
    r.set_star()
    return r, np.hstack([[gas.density, gas.T], gas.Y, SOOT])


NEGATIVE = ("phy_restime is {:g} s: the residence time must be positive; a negative one drives the state away "
            "from the inflow state")


def test_negative_residence_time_warns_once_per_value(mod, gas):
    r, y = stirred(mod, gas)
    r.phy_restime = -1e-3
    with warnings.catch_warnings(record=True) as record:
        warnings.simplefilter("always")
        for k in range(200):  # an integration's many evaluations
            r.derivatives(1e-6 * k, y)
        r.phy_restime = -2e-3
        r.derivatives(0.0, y)
        r.derivatives(0.0, y)
    assert texts(record) == [NEGATIVE.format(-1e-3), NEGATIVE.format(-2e-3)]


OUTPUTS = ("rho", "phi", "restime", "removed_gas_mass", "soot_array", "source_term_array")


def test_negative_residence_time_as_an_error_leaves_the_outputs_of_a_whole_call(mod, gas):
    warned, y = stirred(mod, gas)
    warned.phy_restime = -1e-3
    with pytest.warns(UserWarning):
        expected = warned.derivatives(2e-6, y).copy()
    r, _ = stirred(mod, gas)
    r.phy_restime = 1e-3
    result = r.derivatives(0.0, y)  # the reactor's result array, written in place by every call
    r.phy_restime = -1e-3
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning, match="^phy_restime is -0.001 s"):
            r.derivatives(2e-6, y)
        assert result.tobytes() == expected.tobytes()
        for name in OUTPUTS:
            assert np.asarray(getattr(r, name)).tobytes() == np.asarray(getattr(warned, name)).tobytes(), name
        # Fixed, it gives what a fresh reactor gives.
        r.phy_restime = 1e-3
        fresh, _ = stirred(mod, gas)
        fresh.phy_restime = 1e-3
        assert r.derivatives(0.0, y).tobytes() == fresh.derivatives(0.0, y).tobytes()
