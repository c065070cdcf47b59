"""PAH-growth and surface-reaction models under hostile use: wrong arguments, missing wrappers and
callbacks that pull lists, arrays and objects away in the middle of a step. Nothing may crash."""

import pytest

import modular

pytest.importorskip("cantera")

SWEEP = modular.SWEEP_START + r'''
VALUES = [None, -1, 0, 2 ** 31, 2 ** 70, -2 ** 70, 1e308, float("nan"), "x", [], [1.0] * 3, object(),
          np.zeros(0), np.zeros(2), np.zeros((2, 2)), np.zeros(3, dtype=np.int32)]
ARGS = [()] + [(v,) for v in VALUES] + [(v,) * 8 for v in VALUES[:5]] + [(v,) * 10 for v in VALUES[:5]]

def instances(c):
    """Class `c` without a soot wrapper, then installed in a graph."""
    yield getattr(mod, c)(None)
    sg, sw, model = modular.graph(mod, gas)
    sg.update_thermo_TPUY(1800.0, 101325.0, gas.Y)
    sg.update_transport()
    o = getattr(mod, c)(sw)
    if isinstance(o, mod.CPAHGrowthBase):
        sw.PAH_growth_model = o
        if hasattr(o, "create_PAH_dimer"):
            o.create_PAH_dimer()
    else:
        sw.surface_reactions_model = o
    model.set_vars(modular.SOOT)
    yield o
    try:
        model.update(); model.update_w_scrub()
    except Exception:
        pass

def sweep(c):
    for obj in instances(c):
        modular.sweep_object(obj, VALUES, ARGS)
        gc.collect()

# callbacks that pull things away in the middle of the loops
class EvilDim(mod.CReactDim):
    def partial_particle_addition(self):
        w = self.soot_wrapper
        if w is not None:
            w.PAH_indices = []
            w.soot_gas = None
            self.soot_wrapper = None
        return True

    def inception_enabled(self):
        w = self.soot_wrapper
        w.set_precursors(w.PAH_indices[:1], [], [])  if len(w.PAH_n_C) > 5 else None
        return True

    def PAH_n_C(self):
        self.soot_wrapper.set_precursors([], [], [])
        return [1.0]

class EvilHACA(mod.CFrenklachHACA):
    def oxidation_enabled(self):
        self.soot_wrapper.soot_gas = None
        return True

    def surface_growth_enabled(self):
        self.soot_wrapper.soot_model.w_scrub = np.zeros(1)
        self.HACA_prefactor = None
        return True

PULLS = {"EvilDim/CFrenklachHACA": dict(pah_cls=EvilDim), "CReactDim/EvilHACA": dict(surf_cls=EvilHACA),
         "EvilDim/EvilHACA": dict(pah_cls=EvilDim, surf_cls=EvilHACA)}
if CASE in PULLS:
    modular.pull_away(mod, gas, ("update", "update_w_scrub", "S_C_tot", "update", "update_w_scrub", "S_H_tot"),
                      pokes=("update", "_reset", "create_PAH_dimer"), rounds=2, **PULLS[CASE])
else:
    sweep(CASE)
print("survived")
'''


# Each case in a child of its own: the sweep of one class, or subclasses that pull things away mid-step.
test_hostile_use_never_crashes = modular.hostile_sweep(SWEEP, [
    "CPAHGrowthBase", "CReactDim", "CSurfaceReactionsBase", "CFrenklachHACA",
    "EvilDim/CFrenklachHACA", "CReactDim/EvilHACA", "EvilDim/EvilHACA"])
