"""Classic flame solvers CFlameSolver (NumPy arrays) and CFlameSolverOpt (native arrays)."""

import contextlib
import io
import pickle
import re
import warnings
from types import SimpleNamespace

import numpy as np
import pytest

from fakes import FakeFlame, FlameGas
from gases import FLOWS_BACK, MARCHES_SHORT, NO_MDOT_LEFT, check_flame_checkpoint
from layouts import CSM_SPECIES, csm_configured, flame_parts
from modular import memory_capped

CLASSES = ["CFlameSolver", "CFlameSolverOpt"]
FLOORS = ("N_agg_min", "N_pri_min", "C_tot_min", "H_tot_min")
VARS = ("N_agg", "N_pri", "C_tot", "H_tot")

pytestmark = pytest.mark.filterwarnings(MARCHES_SHORT)  # most tests march a few steps


def quiet(fn, *args):
    with contextlib.redirect_stdout(io.StringIO()) as out:
        r = fn(*args)
    return r, out.getvalue()


def state(s, suffix="_n"):
    return [np.array(getattr(s, v + suffix), float) for v in VARS]


def make(mod, name, model=None, velocity_sign=1.0, outlet=False, steps=2, grid=None, dt=1e-5):
    gas, flame, g = flame_parts()
    if velocity_sign < 0:
        flame._v["velocity"] = -flame._v["velocity"]
    s = getattr(mod, name)(gas, flame, g if grid is None else grid, model or csm_configured(mod))
    s.mdot_left, s.mdot_right = 0.3, 0.2
    s.boundary_type_right = 1 if outlet else 0
    s.n_time_steps, s.dt = steps, dt
    return s


# ------------------------------------------------------------ Thomas algorithm

def dense(a, b, c):
    n = len(b)
    M = np.diag(np.array(b, float))
    for i in range(n - 1):
        M[i + 1, i] = a[i]   # a: sub-diagonal
        M[i, i + 1] = c[i]   # c: super-diagonal
    return M


def tdma(mod, name, a, b, c, d):
    s = getattr(mod, name).__new__(getattr(mod, name))
    if name == "CFlameSolver":
        return np.asarray(s.solve_TDMA(*(np.array(v) for v in (a, b, c, d))))
    r = s.solve_TDMA(a, b, c, d)
    assert type(r) is list
    return np.array(r)


@pytest.mark.parametrize("name", CLASSES)
@pytest.mark.parametrize("a,b,c,d", [
    ([1.0, -3.0, 0.25], [4.0, 5.0, 6.0, 2.0], [2.0, 0.5, -1.0], [1.0, 2.0, 3.0, 4.0]),
    ([], [4.0], [], [8.0]),
    ([1.0], [4.0, 4.0], [2.0], [8.0, 9.0]),
])
def test_thomas_solves_the_asymmetric_system(mod, name, a, b, c, d):
    x = tdma(mod, name, a, b, c, d)
    np.testing.assert_allclose(dense(a, b, c) @ x, d, rtol=1e-13)
    if len(a) > 1:  # the roles of the two off-diagonals are not interchangeable
        assert not np.allclose(dense(c, b, a) @ x, d)


@pytest.mark.parametrize("name", CLASSES)
def test_thomas_leaves_its_arguments_alone(mod, name):
    args = [np.array([1.0, 2.0]), np.array([4.0, 5.0, 6.0]), np.array([0.5, 0.25]), np.array([1.0, 2.0, 3.0])]
    copies = [a.copy() for a in args]
    cls = getattr(mod, name)
    x = cls.__new__(cls).solve_TDMA(*args)
    assert all(np.array_equal(a, c) for a, c in zip(args, copies))
    assert len(x) == 3
    if name == "CFlameSolverOpt":  # any iterable, including a generator
        assert cls.__new__(cls).solve_TDMA((v for v in [1.0]), (4.0, 4.0), [2.0], np.array([8.0, 9.0])) == [1.0, 2.0]


def test_thomas_on_integer_arrays_computes_in_float64(mod):
    s = mod.CFlameSolver.__new__(mod.CFlameSolver)
    x = s.solve_TDMA(np.array([1]), np.array([3, 3]), np.array([1]), np.array([1, 1]))
    assert x.dtype == np.float64
    np.testing.assert_allclose(x, [0.25, 0.25])


def test_thomas_zero_pivot_follows_numpy_in_cflamesolver(mod):
    s = mod.CFlameSolver.__new__(mod.CFlameSolver)
    with pytest.warns(RuntimeWarning):
        x = s.solve_TDMA(np.array([1.0]), np.array([0.0, 4.0]), np.array([0.0]), np.array([1.0, 1.0]))
    assert not np.isfinite(x).any()
    with np.errstate(all="raise"), pytest.raises(FloatingPointError):
        s.solve_TDMA(np.array([1.0]), np.array([0.0, 4.0]), np.array([0.0]), np.array([1.0, 1.0]))
    with np.errstate(all="ignore"), warnings.catch_warnings():
        warnings.simplefilter("error")
        s.solve_TDMA(np.array([1.0]), np.array([0.0, 4.0]), np.array([0.0]), np.array([1.0, 1.0]))


@pytest.mark.parametrize("args,exc,text", [
    (([1.0], [0.0, 4.0], [2.0], [1.0, 1.0]), ZeroDivisionError, "float division"),
    (([1.0], [4.0, 2.0], [8.0], [1.0, 1.0]), ZeroDivisionError, "float division"),
    (([], [1.0], [], []), IndexError, None),
    (([1.0], [4.0, 4.0], [], [1.0, 1.0]), IndexError, None),
    (([1.0], [4.0], [2.0], [1.0, 1.0]), IndexError, None),
])
def test_thomas_refusals_in_cflamesolveropt(mod, args, exc, text):
    s = mod.CFlameSolverOpt.__new__(mod.CFlameSolverOpt)
    with pytest.raises(exc) as info:
        s.solve_TDMA(*args)
    if text:
        assert str(info.value) == text
    assert "solve_TDMA" in "".join(__import__("traceback").format_tb(info.tb))


# ---------------------------------------------------------------- set-up

@pytest.mark.parametrize("name", CLASSES)
def test_construction(mod, name):
    gas, flame, _ = flame_parts()
    grid = np.array([0.0, 0.5, 1.5])
    model = mod.CSootModel()
    s = getattr(mod, name)(gas, flame, grid, model)
    assert s.n_points == 3 and s.n_species == len(CSM_SPECIES)
    assert list(s.dz) == [0.5, 0.5, 1.0]
    assert list(s.grid) == list(s.z) == [0.0, 0.5, 1.5]
    for v, floor in zip(VARS, FLOORS):
        assert list(getattr(s, v + "_n")) == [getattr(model, floor)] * 3
        assert list(getattr(s, v + "_n1")) == [0.0] * 3
    assert s.X.shape == s.wdot_correction_soot.shape == (len(CSM_SPECIES), 3)
    if name == "CFlameSolver":
        assert s.grid is grid and s.z is grid and s.A.shape == (3, 3)
        assert s.N_agg_in == model.N_agg_min and s.H_tot_in == 20 / 6.02214076e23
    else:
        assert s.upper == s.lower == [0.0, 0.0] and s.diag == [0.0] * 3
        assert s.N_agg_n is not s.N_agg_n  # a new list on every read
        assert (s.C_tot_in_left, s.C_tot_in_right) == (model.C_tot_min,) * 2
    assert flame.reads == []  # the flame is read by solve only


@pytest.mark.parametrize("name,grid,exc", [
    ("CFlameSolver", np.array([0.0]), IndexError),
    ("CFlameSolverOpt", [0.0], ValueError),
    ("CFlameSolverOpt", [], ValueError),
    ("CFlameSolver", [0.0, 1.0], TypeError),
])
def test_construction_refuses_short_or_untyped_grids(mod, name, grid, exc):
    gas, flame, _ = flame_parts()
    with pytest.raises(exc):
        getattr(mod, name)(gas, flame, grid, mod.CSootModel())


# ------------------------------------------------------ transcription in Python

def reference(gas, flame, z, model, mdot_left, mdot_right, outlet, steps, dt, P=101325.0):
    """The scheme written out in Python on NumPy float64 scalars."""
    n = len(z)
    z = np.array(z, float)
    dz = np.diff(z)
    dz = np.hstack((dz[0], dz))
    rho, T, mu, u_gas = (np.interp(z, flame.grid, getattr(flame, p))
                         for p in ("density", "T", "viscosity", "velocity"))
    u_th = np.zeros(n)
    for j in range(1, n):
        u_th[j] = (-0.538 * mu[j]) / (rho[j] * T[j]) * (T[j] - T[j - 1]) / dz[j]
    u_th[0] = u_th[1]
    u = u_gas + u_th
    X = np.array([np.interp(z, flame.grid, flame.X[i, :]) for i in range(len(gas.species_names))])
    V = [np.full(n, getattr(model, f)) for f in FLOORS]
    V_in = [getattr(model, f) for f in FLOORS]
    S_of = [model.S_N_agg, model.S_N_pri, model.S_C_tot, model.S_H_tot]

    def evaluate(i):
        gas.TPX = T[i], P, X[:, i]
        model.update_gas(T[i], P, rho[i], mu[i], gas.mean_molecular_weight, X[:, i])
        model.update_solution(np.array([V[0][i], V[1][i], V[2][i], V[3][i]]))
        return float(model.diffus_coeff())

    f = n - 1
    for _ in range(steps):
        A = np.zeros((n, n))
        B = [np.zeros(n) for _ in range(4)]
        D = evaluate(0)
        A[0, 0] = mdot_left
        for v in range(4):
            B[v][0] = (-D) * rho[0] * (V[v][1] - V[v][0]) / dz[1] + rho[0] * u[0] * V_in[v]
        D = evaluate(f)
        if not outlet:
            A[f, f] = mdot_right
            for v in range(4):
                B[v][f] = D * rho[f] * (V[v][f] - V[v][f - 1]) / dz[f] - rho[f - 1] * u[f] * V_in[v]
        else:
            A[f, f] = rho[f] / dt
            for v in range(4):
                B[v][f] = rho[f] / dt * V[v][f - 1]
        for i in range(1, n - 1):
            D = evaluate(i)
            a = 2 * rho[i] * D / (dz[i + 1] + dz[i])
            if u[i] > 0.0:
                A[i, i - 1] = (-rho[i]) * u[i] / dz[i] - a * (1 / dz[i])
                A[i, i] = rho[i] / dt + rho[i] * u[i] / dz[i] + a * (1 / dz[i + 1] + 1 / dz[i])
                A[i, i + 1] = -a * (1 / dz[i + 1])
            else:
                A[i, i - 1] = -a * (1 / dz[i])
                A[i, i] = rho[i] / dt - rho[i] * u[i] / dz[i + 1] + a * (1 / dz[i + 1] + 1 / dz[i])
                A[i, i + 1] = rho[i] * u[i] / dz[i + 1] - a * (1 / dz[i + 1])
            for v in range(4):
                B[v][i] = rho[i] / dt * V[v][i] + rho[i] * S_of[v]()
        V = [thomas(np.diagonal(A, -1), np.diagonal(A, 0), np.diagonal(A, 1), B[v]) for v in range(4)]
    return V


def thomas(a, b, c, d):
    a, b, c, d = (np.array(x) for x in (a, b, c, d))
    n = len(d)
    for i in range(1, n):
        m = a[i - 1] / b[i - 1]
        b[i] = b[i] - m * c[i - 1]
        d[i] = d[i] - m * d[i - 1]
    x = b
    x[n - 1] = d[n - 1] / b[n - 1]
    for i in range(n - 2, -1, -1):
        x[i] = (d[i] - c[i] * x[i + 1]) / b[i]
    return x


GRID5 = np.array([0.0, 0.003, 0.0045, 0.011, 0.02])  # non-uniform


@pytest.mark.parametrize("name", CLASSES)
@pytest.mark.parametrize("outlet", [False, True], ids=["inlet", "outlet"])
@pytest.mark.parametrize("sign", [1.0, -1.0], ids=["forward", "backward"])
@pytest.mark.filterwarnings(FLOWS_BACK)
def test_steps_equal_the_python_transcription_bit_for_bit(mod, name, outlet, sign):
    s = make(mod, name, velocity_sign=sign, outlet=outlet, steps=3, grid=GRID5)
    quiet(s.solve)
    gas, flame, _ = flame_parts()
    if sign < 0:
        flame._v["velocity"] = -flame._v["velocity"]
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # no division by zero anywhere
        ref = reference(gas, flame, GRID5, csm_configured(mod), 0.3, 0.2, outlet, 3, 1e-5)
    for got, want in zip(state(s), ref):
        assert got.tobytes() == want.tobytes()
    for got, want in zip(state(s, "_n1"), ref):
        assert got.tobytes() == want.tobytes()


# --------------------------------------------------- overrides and the fast path

class Delegate:
    """Not a CSootModel: every name reaches the wrapped model by attribute."""

    def __init__(self, model):
        self.__dict__["m"] = model
        self.__dict__["calls"] = []

    def __getattr__(self, name):
        self.calls.append(name)
        return getattr(self.m, name)


def overriding_model(mod):
    class Sub(mod.CSootModel):
        seen = 0

        def S_C_tot(self):
            Sub.seen += 1
            return super().S_C_tot()

        def update_solution(self, solution):
            Sub.seen += 1
            super().update_solution(solution)
    return Sub


@pytest.mark.parametrize("name", CLASSES)
@pytest.mark.parametrize("route", ["delegate", "subclass", "instance_attribute", "solver_subclass"])
def test_every_route_gives_the_fast_path_results(mod, name, route):
    fast = make(mod, name, steps=3, grid=GRID5)
    quiet(fast.solve)
    quiet(fast.update_wdot_correction)
    model = csm_configured(mod)
    cls = getattr(mod, name)
    if route == "delegate":
        model = Delegate(model)
    elif route == "subclass":  # a Python subclass, built the same way
        Sub = overriding_model(mod)
        model = csm_configured(SimpleNamespace(CSootModel=Sub))
        Sub.seen = 0
    elif route == "instance_attribute":
        model = csm_configured(SimpleNamespace(CSootModel=type("Plain", (mod.CSootModel,), {})))
        model.diffus_coeff = model.diffus_coeff_morph
        model.S_N_agg = model.S_N_agg
    seen = []
    if route == "solver_subclass":
        base = cls

        def solve_TDMA(self, a, b, c, d):
            seen.append(1)
            return base.solve_TDMA(self, a, b, c, d)
        cls = type("Sub" + name, (cls,), {"solve_TDMA": solve_TDMA})
    gas, flame, _ = flame_parts()
    s = cls(gas, flame, GRID5, model)
    s.mdot_left, s.mdot_right, s.n_time_steps = 0.3, 0.2, 3
    if route == "delegate":
        model.calls.clear()
    quiet(s.solve)
    quiet(s.update_wdot_correction)
    for got, want in zip(state(s), state(fast)):
        assert got.tobytes() == want.tobytes()
    assert np.array(s.wdot_correction_soot).tobytes() == np.array(fast.wdot_correction_soot).tobytes()
    if route == "delegate":
        assert model.calls[:4] == ["update_gas", "update_solution", "diffus_coeff", "update_gas"]
        assert model.calls.count("S_H_tot") == 3 * 3
    if route == "subclass":
        assert type(model).seen == 3 * 5 + 3 * 3 + 5  # update_solution per point, S_C_tot per interior point
    if route == "solver_subclass":
        assert len(seen) == 4 * 3


# ---------------------------------------------------------------- invariants

class ConstantModel:
    """Stand-in soot model: constant sources and diffusion coefficient."""

    N_agg_min, N_pri_min, C_tot_min, H_tot_min = 1.0, 2.0, 3.0, 4.0

    def __init__(self, S=(0.0, 0.0, 0.0, 0.0), D=0.0):
        self.S, self.D, self.scrub_wdot = S, D, np.zeros(2)

    def update_gas(self, T, P, density, viscosity, mean_MW, X):
        pass

    def update_solution(self, solution):
        self.solution = solution

    def diffus_coeff(self):
        return self.D

    def update_scrub_wdot(self):
        self.scrub_wdot = np.array([-1.0, 1.0]) * self.solution[2]

    def S_N_agg(self):
        return self.S[0]

    def S_N_pri(self):
        return self.S[1]

    def S_C_tot(self):
        return self.S[2]

    def S_H_tot(self):
        return self.S[3]


def uniform_flow(mod, name, model, grid, rho=0.5, u=2.0):
    gas = FlameGas(["A", "B"], [2.0, 28.0])
    g = np.array([0.0, 1.0])
    flame = FakeFlame(g, [1500.0] * 2, [rho] * 2, [5e-5] * 2, [u] * 2, [[0.2, 0.2], [0.8, 0.8]])
    s = getattr(mod, name)(gas, flame, grid, model)
    s.mdot_left = rho * u
    s.boundary_type_right = 1
    return s


@pytest.mark.parametrize("name", CLASSES)
def test_a_uniform_state_without_sources_stays_uniform(mod, name):
    s = uniform_flow(mod, name, ConstantModel(D=1e-3), GRID5)
    s.n_time_steps, s.dt = 20, 1e-3
    quiet(s.solve)
    for v, floor in zip(state(s), (1.0, 2.0, 3.0, 4.0)):
        np.testing.assert_allclose(v, floor, rtol=1e-13)


@pytest.mark.parametrize("name", CLASSES)
def test_without_diffusion_the_steady_state_integrates_the_source_over_residence_time(mod, name):
    grid = np.linspace(0.0, 0.01, 11)
    S = (5.0, 7.0, 11.0, 13.0)
    s = uniform_flow(mod, name, ConstantModel(S=S), grid, u=2.0)
    s.n_time_steps, s.dt = 60, 1.0  # implicit: large steps reach the steady state
    quiet(s.solve)
    residence = grid / 2.0
    for v, floor, src in zip(state(s), (1.0, 2.0, 3.0, 4.0), S):
        np.testing.assert_allclose(v[:-1], floor + src * residence[:-1], rtol=1e-12)
        assert v[-1] == v[-2]  # outlet: zero gradient


@pytest.mark.parametrize("name", CLASSES)
def test_two_solves_of_ten_steps_equal_one_of_twenty(mod, name):
    one = make(mod, name, steps=20, grid=GRID5)
    two = make(mod, name, steps=10, grid=GRID5)
    _, out_one = quiet(one.solve)
    _, a = quiet(two.solve)
    _, b = quiet(two.solve)
    for x, y in zip(state(one), state(two)):
        assert x.tobytes() == y.tobytes()
    assert out_one == "".join(f"Time Step = {k}\n" for k in range(20))
    assert a == b == "".join(f"Time Step = {k}\n" for k in range(10))


@pytest.mark.parametrize("name", CLASSES)
def test_no_step_still_transfers_the_profiles(mod, name):
    s = make(mod, name, steps=0, grid=GRID5)
    model = Delegate(csm_configured(mod))
    s.soot_model = model
    _, out = quiet(s.solve)
    assert out == "" and model.calls == []
    assert s.flame.reads == ["grid", "density", "grid", "T", "grid", "viscosity", "grid", "velocity"] + \
        ["grid", "X"] * len(CSM_SPECIES)
    assert np.array(s.rho).tobytes() == np.interp(GRID5, s.flame.grid, s.flame.density).tobytes()
    u_th = np.array(s.u_th)
    assert u_th[0] == u_th[1] and (u_th[1:] < 0).all()  # drift down the temperature rise
    assert np.array(s.u).tobytes() == (np.array(s.u_gas) + u_th).tobytes()


def test_scrubbing_table_holds_one_column_per_point(mod):
    s = uniform_flow(mod, "CFlameSolverOpt", ConstantModel(), np.array([0.0, 0.1, 0.2]))
    s.C_tot_n = [1.0, 2.0, 5.0]
    s.update_wdot_correction()
    assert s.wdot_correction_soot.tolist() == [[-1.0, -2.0, -5.0], [1.0, 2.0, 5.0]]
    assert [call[0] for call in s.gas.tpx] == [0.0] * 3  # profiles as they stand: zeros


@pytest.mark.parametrize("name", CLASSES)
def test_zero_left_mass_flux(mod, name):
    s = make(mod, name)
    s.mdot_left = 0.0
    if name == "CFlameSolver":
        nan = re.escape("the soot is NaN: " + NO_MDOT_LEFT)
        with pytest.warns(RuntimeWarning), pytest.warns(UserWarning, match=nan):
            quiet(s.solve)
        assert all(np.isnan(v).all() for v in state(s))
    else:
        out = io.StringIO()
        with contextlib.redirect_stdout(out), pytest.raises(ZeroDivisionError) as info:
            s.solve()
        assert info.value.args == ("float division: " + NO_MDOT_LEFT,)
        assert out.getvalue() == ""
        tb = "".join(__import__("traceback").format_tb(info.tb))
        assert "CFlameSolverOpt.solve_TDMA" in tb and "CFlameSolverOpt.solve" in tb


# ------------------------------------------------------------- pickling

@pytest.mark.parametrize("name", CLASSES)
def test_pickle_round_trip_after_a_solve(mod, name):
    s = make(mod, name, steps=2, grid=GRID5)
    quiet(s.solve)
    t = pickle.loads(pickle.dumps(s))
    assert type(t) is type(s)
    for got, want in zip(state(t) + state(t, "_n1"), state(s) + state(s, "_n1")):
        assert got.tobytes() == want.tobytes()
    assert np.array_equal(t.X, s.X) and list(t.rho) == list(s.rho)
    quiet(t.solve)
    quiet(s.solve)
    assert all(a.tobytes() == b.tobytes() for a, b in zip(state(t), state(s)))


# ------------------------------------------------------------ a real flame

@pytest.fixture(scope="module")
def flame_results(mod, burner_flame):
    import cantera as ct
    from gases import configured_model

    gas, flame = burner_flame
    grid = np.linspace(0.0, flame.grid[-1], 9)
    out = {}
    for name in CLASSES:
        g = ct.Solution("gri30.yaml")
        model, _ = quiet(configured_model, g, ["C2H2"], "self_collision")
        model.initialize_stick_eff()
        s = getattr(mod, name)(g, flame, grid, model)
        s.mdot_left = flame.density[0] * flame.velocity[0]
        s.boundary_type_right = 1
        s.n_time_steps, s.dt = 20, 1e-6
        quiet(s.solve)
        s.update_wdot_correction()
        out[name] = s
    return out


@pytest.mark.parametrize("name", CLASSES)
def test_real_flame_solver_checkpoints_on_a_plain_copy_of_the_flame(mod, flame_results, burner_flame, name):
    s = flame_results[name]

    def build(flame):
        t = type(s)(s.gas, flame, np.array(s.grid), s.soot_model)
        t.mdot_left, t.boundary_type_right, t.dt = s.mdot_left, s.boundary_type_right, s.dt
        return t

    check_flame_checkpoint(build, burner_flame[1])


def test_real_flame_both_classes_agree(flame_results):
    a, b = flame_results["CFlameSolver"], flame_results["CFlameSolverOpt"]
    for x, y in zip(state(a), state(b)):
        assert x.tobytes() == y.tobytes()
    assert a.wdot_correction_soot.tobytes() == b.wdot_correction_soot.tobytes()


def test_real_flame_values_are_finite_and_soot_forms(flame_results):
    s = flame_results["CFlameSolverOpt"]
    model = s.soot_model
    for v, floor in zip(state(s), FLOORS):
        assert np.isfinite(v).all()
        # the left end loses soot to diffusion against the inflow; downstream it grows
        assert (v[1:] >= getattr(model, floor)).all()
    assert np.array(s.C_tot_n)[-1] > 10 * model.C_tot_min
    w = s.wdot_correction_soot
    assert np.isfinite(w).all()
    assert (w[s.gas.species_index("C2H2"), 1:] < 0).all()  # acetylene taken up by soot


@pytest.mark.parametrize("shape", [(5, 4), (4, 5)])
def test_a_misshapen_system_matrix_raises_numpys_index_error(mod, shape):
    """The matrix written in place (float64) fails as NumPy's item assignment (int64) does."""
    texts = []
    for dtype in (np.float64, np.int64):
        s = make(mod, "CFlameSolver", grid=np.array([0.0, 0.003, 0.0045, 0.011, 0.02]))
        s.A = np.zeros(shape, dtype)
        with pytest.raises(IndexError) as e:
            quiet(s.solve)
        texts.append(str(e.value))
    axis = 1 if shape[1] < shape[0] else 0
    assert texts[0] == texts[1] == f"index 4 is out of bounds for axis {axis} with size 4"


# ---------------------------------------------------------- hostile input

HOSTILE = {
    "short field": """
        s.dz = [1.0, 1.0] if opt else np.ones(2)
        s.solve()
    """,
    "n_points raised": """
        s.n_points = 50
        s.solve()
    """,
    "n_points huge": memory_capped("""
        s.n_points = 2**31 - 1
        s.solve()
    """),
    "n_points raised during solve": memory_capped("""
        class Gas(type(s.gas)):
            @property
            def mean_molecular_weight(self):
                s.n_points = 2**31 - 1
                return 24.0
            TPX = type(s.gas).TPX
        s.gas = Gas(s.gas.species_names, s.gas.mws)
        s.solve()
    """),
    "n_points raised, scrubbing": """
        s.solve(); s.n_points = 50
        s.update_wdot_correction()
    """,
    "X too few rows": """
        s.X = np.zeros((2, 5))
        s.solve()
    """,
    "X too few columns": """
        s.solve(); s.X = np.full((10, 2), 0.1)
        s.update_wdot_correction()
    """,
    "short systems": """
        s.B_C_tot = [0.0] if opt else np.zeros(1); s.n_time_steps = 1
        s.solve()
    """,
    "gas callback replaces fields": """
        class Gas(type(s.gas)):
            @property
            def mean_molecular_weight(self):
                s.rho = [] if opt else None
                s.N_agg_n = [] if opt else None
                s.X = None
                return 24.0
            TPX = type(s.gas).TPX
        g = Gas(s.gas.species_names, s.gas.mws)
        s.gas = g
        s.solve()
    """,
    "model callback deletes fields": """
        class M:
            N_agg_min = N_pri_min = C_tot_min = H_tot_min = 1.0
            def update_gas(self, *a):
                for f in ("T", "rho", "mu", "u", "dz", "B_N_agg", "N_agg_n", "X", "gas", "flame"):
                    try:
                        delattr(s, f)
                    except NotImplementedError:
                        setattr(s, f, [])
            def update_solution(self, sol): pass
            def diffus_coeff(self): return 0.0
        s.soot_model = M()
        s.solve()
    """,
    "solve_TDMA gives rubbish": """
        S = type("S", (type(s),), {"solve_TDMA": lambda self, a, b, c, d: "abc"})
        t = S(s.gas, s.flame, np.array(s.grid), s.soot_model)
        t.mdot_left = t.mdot_right = 0.3
        t.solve()
    """,
}


@pytest.mark.parametrize("name", CLASSES)
@pytest.mark.parametrize("case", list(HOSTILE))
def test_hostile_input_gives_an_exception_never_a_crash(run_python, name, case):
    from modular import hostile_case

    last = hostile_case(run_python, name, """
        from layouts import flame_parts, csm_configured
        gas, flame, grid = flame_parts()
        opt = NAME == "CFlameSolverOpt"
        s = getattr(mod, NAME)(gas, flame, np.array([0.0, 0.003, 0.0045, 0.011, 0.02]), csm_configured(mod))
        s.mdot_left = s.mdot_right = 0.3
        s.n_time_steps = 2
    """, HOSTILE[case])
    assert last.startswith(("IndexError", "TypeError", "AttributeError", "ValueError", "no error")), last
    if case.startswith("n_points") or case in ("short field", "X too few rows",
                "X too few columns", "short systems"):
        assert last.startswith("IndexError"), last
