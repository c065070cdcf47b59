"""Modular flame solvers CTempFlameSolver, CTempFlameSolverOpt, CFVSolver and CFDSolver."""

import contextlib
import io
import pickle

import numpy as np
import pytest

from fakes import FakeFlame
from gases import FLOWS_BACK, MARCHES_SHORT, check_flame_checkpoint
from layouts import modular_flame_parts
from modular import memory_capped

ALL = ["CTempFlameSolver", "CTempFlameSolverOpt", "CFVSolver", "CFDSolver"]
VARS = ("N_agg", "N_pri", "C_tot", "H_tot")
GRID = np.array([0.0, 0.003, 0.0045, 0.011, 0.0175])  # non-uniform
START = np.array([[2e-9, 3e-9, 5e-9, 4e-9, 6e-9], [4e-9, 7e-9, 9e-9, 8e-9, 1.2e-8],
                  [1e-5, 3e-5, 4e-5, 2.5e-5, 5e-5], [2e-6, 5e-6, 6e-6, 4e-6, 8e-6]])

pytestmark = pytest.mark.filterwarnings(MARCHES_SHORT)  # most tests march a few steps


def quiet(fn, *args):
    with contextlib.redirect_stdout(io.StringIO()) as out:
        r = fn(*args)
    return r, out.getvalue()


def build(mod, name, grid=GRID, flame=None, model_cls=None):
    sg, fl, sw, m = modular_flame_parts(mod, live=True)
    if model_cls is not None:
        m = model_cls(sw)
        sw.set_soot_model(m)
    if name == "CTempFlameSolver":
        s = mod.CTempFlameSolver(sg, flame or fl, grid, m)
        s.mdot_left, s.mdot_right = 0.3, 0.25
    else:
        s = getattr(mod, name)(sg, flame or fl, grid, sw)
        s.P = 101325.0
    return s


def start(s, values=START):
    for v, row in zip(VARS, values):
        setattr(s, v + "_n", np.array(row))


def state(s, suffix="_n"):
    return [np.array(getattr(s, v + suffix), float) for v in VARS]


# ------------------------------------------------- transcriptions of one step

def thomas(a, b, c, d):
    b, d = np.array(b, float), np.array(d, float)
    n = len(d)
    for i in range(1, n):
        w = a[i - 1] / b[i - 1]
        b[i] = b[i] - w * c[i - 1]
        d[i] = d[i] - w * d[i - 1]
    x = np.zeros(n)
    x[n - 1] = d[n - 1] / b[n - 1]
    for i in range(n - 2, -1, -1):
        x[i] = (d[i] - c[i] * x[i + 1]) / b[i]
    return x


def sources(s, Vn, T, rho, mu, mean_MW, X):
    """Source terms and diffusion coefficient at every point, as the relaxed and grid solvers ask."""
    sg, m = s.soot_gas, s.soot.soot_model
    n = len(T)
    S, D = np.zeros((4, n)), np.zeros(n)
    for j in range(n):
        sg.update(T[j], s.P, X[:, j], rho[j], mu[j], mean_MW[j])
        sg.update_lambda_gas()
        m.set_vars(np.array([V[j] for V in Vn]))
        m.update()
        S[:, j] = [m.S_N_agg(), m.S_N_pri(), m.S_C_tot(), m.S_H_tot()]
        D[j] = m.diffusion_coefficient()
    return S, D


def interp_X(z, flame, ns):
    return np.array([np.interp(z, flame.grid, flame.X[i, :]) for i in range(ns)])


def upwind_row(rho, u, dzl, dzr, D, dt):
    a = 2 * rho * D / (dzl + dzr)
    if u > 0.0:
        return (-rho * u / dzl - a / dzl, rho / dt + rho * u / dzl + a * (1 / dzr + 1 / dzl), -a / dzr)
    return (-a / dzl, rho / dt - rho * u / dzr + a * (1 / dzr + 1 / dzl), rho * u / dzr - a / dzr)


def step_temp(s):
    """CTempFlameSolver: one step from V_n; returns the new values."""
    z, fl, n, dt, P = list(s.z), s.flame, s.n_points, s.dt, s.P
    dz = [z[1] - z[0]] + [z[j] - z[j - 1] for j in range(1, n)]
    rho, T, mu, ug = (list(np.interp(z, fl.grid, getattr(fl, a))) for a in ("density", "T", "viscosity", "velocity"))
    uth = [0.0] * n
    for j in range(1, n):
        uth[j] = -0.538 * mu[j] / (rho[j] * T[j]) * (T[j] - T[j - 1]) / dz[j]
    uth[0] = uth[1]
    u = [ug[j] + uth[j] for j in range(n)]
    X = interp_X(z, fl, s.n_species)
    Vn = state(s)
    sg, m = s.soot_gas, s.soot_model
    lower, diag, upper = np.zeros(n - 1), np.zeros(n), np.zeros(n - 1)
    B = np.zeros((4, n))

    def at(i):
        sg.update_thermo_TPX(T[i], P, X[:, i])
        sg.update_transport()
        m.set_vars(np.array([V[i] for V in Vn]))
        m.update()
        return float(m.diffusion_coefficient())

    D = at(0)
    diag[0] = s.mdot_left
    ins = [getattr(s, v + "_in_left") for v in VARS]
    for k in range(4):
        B[k, 0] = -(D * rho[0]) * (Vn[k][1] - Vn[k][0]) / dz[1] + rho[0] * u[0] * ins[k]
    f = n - 1
    D = at(f)
    if s.boundary_type_right == 0:
        diag[f] = s.mdot_right
        ins = [getattr(s, v + "_in_right") for v in VARS]
        for k in range(4):
            B[k, f] = (D * rho[f]) * (Vn[k][f] - Vn[k][f - 1]) / dz[f] - rho[f - 1] * u[f] * ins[k]
    else:
        diag[f] = rho[f] / dt
        for k in range(4):
            B[k, f] = (rho[f] / dt) * Vn[k][f - 1]
    for j in range(1, n - 1):
        D = at(j)
        lower[j - 1], diag[j], upper[j] = upwind_row(rho[j], u[j], dz[j], dz[j + 1], D, dt)
        S = [m.S_N_agg(), m.S_N_pri(), m.S_C_tot(), m.S_H_tot()]
        for k in range(4):
            B[k, j] = (rho[j] / dt) * Vn[k][j] + rho[j] * S[k]
    return [thomas(lower, diag, upper, B[k]) for k in range(4)]


def step_relaxed(s):
    """CTempFlameSolverOpt: one step from V_n; returns the relaxed values."""
    z, fl, n, dt = s.z, s.flame, s.n_points, s.dt
    T, rho, mu, dz = s.T, s.rho, s.mu, s.dz
    X = interp_X(z, fl, s.n_species)
    ug = np.interp(z, fl.grid, fl.velocity)
    uth = np.zeros(n)
    for i in range(1, n):
        T_f, mu_f, rho_f = (T[i] + T[i - 1]) / 2.0, (mu[i] + mu[i - 1]) / 2.0, (rho[i] + rho[i - 1]) / 2.0
        uth[i] = -s.k_th * mu_f / (rho_f * T_f) * (T[i] - T[i - 1]) / dz[i]
    uth[0] = uth[1]
    u = ug + uth
    Vn = state(s)
    S, D = sources(s, Vn, T, rho, mu, s.mean_MW, X)
    lower, diag, upper, B = fixed_ends(s, n, Vn)
    for i in range(1, n - 1):
        lower[i - 1], diag[i], upper[i] = upwind_row(rho[i], u[i], dz[i], dz[i + 1], D[i], dt)
        for k in range(4):
            B[k, i] = rho[i] / dt * Vn[k][i] + rho[i] * S[k, i]
    return [thomas(lower, diag, upper, B[k]) * s.under + Vn[k] * (1.0 - s.under) for k in range(4)]


def fixed_ends(s, n, Vn):
    lower, diag, upper, B = np.zeros(n - 1), np.zeros(n), np.zeros(n - 1), np.zeros((4, n))
    diag[0] = diag[n - 1] = 1
    for k, v in enumerate(VARS):
        B[k, 0] = getattr(s, v + "_in_left")
        B[k, n - 1] = getattr(s, v + "_in_right") if s.boundary_type_right == 0 else Vn[k][n - 2]
    return lower, diag, upper, B


def step_grid(s, fv):
    """CFVSolver (fv) or CFDSolver: one step from V_n; returns the relaxed values."""
    fl, g, n, dt = s.flame, s.grid, s.n_points, s.dt
    rho, T, mu = (np.interp(g, fl.grid, getattr(fl, a)) for a in ("density", "T", "viscosity"))
    mean_MW = np.interp(g, fl.grid, fl.mean_molecular_weight / 1000)
    dx = s.dx
    ug = np.interp(g, fl.grid, fl.velocity)
    uth = np.zeros(n)
    for i in range(1, n):
        dT = float(T[i] - T[i - 1])
        T_f, mu_f = float((T[i] + T[i - 1]) / 2), float((mu[i] + mu[i - 1]) / 2)
        rho_f = float((rho[i] + rho[i - 1]) / 2)
        uth[i] = -(mu_f * s.k_th) / (rho_f * T_f) * dT / dx[i]
    uth[0] = uth[1]
    u = ug + uth
    X = interp_X(g, fl, s.n_species)
    Vn = state(s)
    S, D = sources(s, Vn, T, rho, mu, mean_MW, X)
    lower, diag, upper, B = fixed_ends(s, n, Vn)
    mx = lambda v: 0 if 0 > v else v  # noqa: E731
    for i in range(1, n - 1):
        if fv:
            F_w = float((rho[i - 1] * u[i - 1] + rho[i] * u[i]) / 2)
            F_e = float((rho[i] * u[i] + rho[i + 1] * u[i + 1]) / 2)
            D_w = float((rho[i - 1] * D[i - 1] / dx[i - 1] + rho[i] * D[i] / dx[i]) / 2)
            D_e = float((rho[i] * D[i] / dx[i] + rho[i + 1] * D[i + 1] / dx[i + 1]) / 2)
            a_P0 = float(rho[i] * dx[i] / dt)
            a_W, a_E = D_w + mx(F_w), D_e + mx(-F_e)
            upper[i], diag[i], lower[i - 1] = -a_E, ((F_e - F_w) + (a_W + a_E)) + a_P0, -a_W
            for k in range(4):
                B[k, i] = a_P0 * Vn[k][i] + rho[i] * S[k, i] * dx[i]
        else:
            a0 = float(rho[i] / dt)
            cw, ce = float(mx(rho[i] * u[i] / dx[i])), float(mx((-rho[i]) * u[i] / dx[i + 1]))
            de, dw = float(rho[i] * D[i] / dx[i + 1]), float(rho[i - 1] * D[i - 1] / dx[i])
            f = float(2.0 / (dx[i + 1] + dx[i]))
            upper[i], diag[i], lower[i - 1] = -ce - de * f, (dw + de) * f + ((cw + a0) + ce), -cw - dw * f
            for k in range(4):
                B[k, i] = a0 * Vn[k][i] + rho[i] * S[k, i]
    return [thomas(lower, diag, upper, B[k]) * s.under + Vn[k] * (1.0 - s.under) for k in range(4)]


TRANSCRIPTION = {"CTempFlameSolver": step_temp, "CTempFlameSolverOpt": step_relaxed,
                 "CFVSolver": lambda s: step_grid(s, True), "CFDSolver": lambda s: step_grid(s, False)}


@pytest.mark.parametrize("outlet", [False, True])
@pytest.mark.parametrize("name", ALL)
def test_one_step_equals_the_python_transcription_bit_for_bit(mod, name, outlet):
    s, t = build(mod, name), build(mod, name)
    for o in (s, t):
        start(o)
        o.n_time_steps, o.dt = 1, 3e-6
        o.boundary_type_right = 1 if outlet else 0
        if name != "CTempFlameSolver":
            o.under, o.k_th = 0.7, 0.5
    _, out = quiet(s.solve)
    assert out == "Time Step = 0\n"
    if name == "CFVSolver" or name == "CFDSolver":
        t.interplote_from_flame()
    want = TRANSCRIPTION[name](t)
    for got, w in zip(state(s), want):
        assert got.tobytes() == w.tobytes()


# ---------------------------------------------------------- invariants

def flat_flame(grid, u=0.5, rho=0.4, T=1500.0):
    n = len(grid)
    X = np.array([[0.2] * n, [0.3] * n, [0.5] * n])
    return FakeFlame(grid, [T] * n, [rho] * n, [5e-5] * n, [u] * n, X, mean_molecular_weight=np.full(n, 25.0))


def python_model(mod, S=(0.0, 0.0, 0.0, 0.0), D=0.0):
    class Model(mod.CMonodisperseSootModel):
        def update(self):
            pass

        def diffusion_coefficient(self):
            return D

        def S_N_agg(self):
            return S[0]

        def S_N_pri(self):
            return S[1]

        def S_C_tot(self):
            return S[2]

        def S_H_tot(self):
            return S[3]
    return Model


def prepare(mod, name, grid, flame, model, V_left, V_right=None, steps=200, dt=1e-3):
    s = build(mod, name, grid=grid, flame=flame, model_cls=model)
    n = len(grid)
    for k, v in enumerate(VARS):
        setattr(s, v + "_in_left", V_left[k])
        setattr(s, v + "_in_right", (V_right or V_left)[k])
        setattr(s, v + "_n", np.full(n, V_left[k]))
    s.n_time_steps, s.dt = steps, dt
    if name == "CTempFlameSolver":
        s.mdot_left = flame.density[0] * flame.velocity[0]
        s.boundary_type_right = 1
    elif name == "CTempFlameSolverOpt":
        s.under = 1.0
    if V_right is not None:
        s.boundary_type_right = 0
        if name == "CTempFlameSolver":
            pytest.skip("fixed end values belong to the relaxed and grid solvers")
    return s


@pytest.mark.parametrize("name", ALL)
def test_a_uniform_state_without_sources_stays_uniform(mod, name):
    V = [3e-9, 5e-9, 2e-5, 3e-6]
    s = prepare(mod, name, GRID, flat_flame(GRID), python_model(mod, D=2e-5), V, steps=20, dt=1e-4)
    quiet(s.solve)
    for got, v in zip(state(s), V):
        np.testing.assert_allclose(got, v, rtol=1e-12)


@pytest.mark.parametrize("name", ALL)
def test_without_diffusion_the_steady_state_integrates_the_source_over_residence_time(mod, name):
    S, u, V = (1e-6, 2e-6, 3e-3, 4e-4), 0.5, [1e-9, 2e-9, 1e-5, 2e-6]
    s = prepare(mod, name, GRID, flat_flame(GRID, u=u), python_model(mod, S=S), V, steps=400, dt=1e-3)
    quiet(s.solve)
    z = np.array(GRID)
    for got, v0, q in zip(state(s), V, S):
        np.testing.assert_allclose(got[:-1], (v0 + q * z / u)[:-1], rtol=1e-9)


@pytest.mark.parametrize("name,grid", [("CTempFlameSolverOpt", GRID), ("CFDSolver", GRID),
                                       ("CFVSolver", np.linspace(0.0, 0.0175, 6))])
@pytest.mark.filterwarnings(FLOWS_BACK)  # no flow: diffusion alone
def test_pure_diffusion_between_fixed_ends_is_linear(mod, name, grid):
    V0, V1 = [1e-9, 2e-9, 1e-5, 1e-6], [3e-9, 5e-9, 4e-5, 2e-6]
    s = prepare(mod, name, grid, flat_flame(grid, u=0.0), python_model(mod, D=1e-3), V0, V1, steps=300, dt=1.0)
    quiet(s.solve)
    z = (grid - grid[0]) / (grid[-1] - grid[0])
    for got, a, b in zip(state(s), V0, V1):
        np.testing.assert_allclose(got, a + (b - a) * z, rtol=1e-10)


def test_finite_volume_and_finite_difference_agree_on_a_uniform_grid(mod):
    grid = np.linspace(0.0, 0.0175, 7)
    V0, V1 = [1e-9, 2e-9, 1e-5, 1e-6], [3e-9, 5e-9, 4e-5, 2e-6]
    out = []
    for name in ("CFVSolver", "CFDSolver"):
        s = prepare(mod, name, grid, flat_flame(grid, u=0.7), python_model(mod, S=(1e-6, 0, 2e-3, 0), D=3e-5),
                    V0, V1, steps=5, dt=1e-4)
        quiet(s.solve)
        out.append(state(s))
    for a, b in zip(*out):
        np.testing.assert_allclose(a, b, rtol=1e-12)


@pytest.mark.filterwarnings(FLOWS_BACK)  # faces with flow either way
def test_finite_volume_face_fluxes_telescope(mod):
    """Without sources the change of the interior content is what enters through the first inner
    face minus what leaves through the last, with the fluxes of the solved values."""
    grid = np.array([0.0, 0.002, 0.0045, 0.005, 0.009, 0.0175])
    n = len(grid)
    fl = FakeFlame(grid, [900.0, 1300.0, 1600.0, 1800.0, 1900.0, 1950.0], [0.6, 0.35, 0.25, 0.22, 0.2, 0.19],
                   [3e-5] * n, [0.4, -0.3, 0.9, 1.1, -0.2, 1.3], np.array([[0.2] * n, [0.3] * n, [0.5] * n]),
                   mean_molecular_weight=np.full(n, 25.0))
    s = prepare(mod, "CFVSolver", grid, fl, python_model(mod, D=2e-5), [1e-9, 2e-9, 1e-5, 1e-6],
                [3e-9, 5e-9, 4e-5, 2e-6], steps=1, dt=2e-4)
    start(s, [np.linspace(1, 2, n) * v for v in (1e-9, 2e-9, 1e-5, 1e-6)])
    old = state(s)
    quiet(s.solve)
    rho, u, D, dx = s.rho, s.u, s.D, s.dx
    for V, Vo in zip(state(s, "_n1"), old):
        def flux(i):  # through the face between points i and i+1
            F = (rho[i] * u[i] + rho[i + 1] * u[i + 1]) / 2
            Df = (rho[i] * D[i] / dx[i] + rho[i + 1] * D[i + 1] / dx[i + 1]) / 2
            return max(F, 0) * V[i] - max(-F, 0) * V[i + 1] - Df * (V[i + 1] - V[i])
        change = sum(rho[i] * dx[i] / s.dt * (V[i] - Vo[i]) for i in range(1, n - 1))
        assert change == pytest.approx(flux(0) - flux(n - 2), rel=1e-9, abs=1e-30)


# ---------------------------------------------------------- fast path and overrides

@pytest.mark.parametrize("name", ALL)
def test_a_python_subclass_that_overrides_nothing_gives_the_same_bits(mod, name):
    class Same(mod.CMonodisperseSootModel):
        def S_N_agg(self):
            return super().S_N_agg()
    out = []
    for cls in (None, Same):
        s = build(mod, name, model_cls=cls)
        start(s)
        s.n_time_steps, s.dt = 3, 2e-6
        quiet(s.solve)
        out.append(state(s))
    for a, b in zip(*out):
        assert a.tobytes() == b.tobytes()


@pytest.mark.parametrize("name", ["CTempFlameSolverOpt", "CFVSolver"])
def test_a_gas_wrapper_override_is_seen(mod, name):
    seen = []
    s = build(mod, name)
    Gas = type("Gas", (mod.CSootGas,), {"update_lambda_gas": lambda self: seen.append(1) or
                                        mod.CSootGas.update_lambda_gas(self)})
    g = Gas(None)
    g.update_MWs(np.array(s.soot_gas.MW_array))
    s.soot_gas = g
    s.soot.soot_gas = g
    s.n_time_steps = 2
    quiet(s.solve)
    assert len(seen) == 2 * s.n_points


class Delegate:
    """A stand-in that is no instance of the module's classes: every call reaches it by name."""

    def __init__(self, target, log):
        self.__dict__.update(target=target, log=log)

    def __getattr__(self, name):
        self.log.append(name)
        return getattr(self.target, name)


def test_stand_in_gas_wrapper_and_model_are_called_by_name(mod):
    ref = build(mod, "CTempFlameSolver")
    s = build(mod, "CTempFlameSolver")
    log = []
    s.soot_gas, s.soot_model = Delegate(s.soot_gas, log), Delegate(s.soot_model, log)
    for x in (ref, s):
        start(x)
        x.n_time_steps = 2
        quiet(x.solve)
    for a, b in zip(state(s), state(ref)):
        assert a.tobytes() == b.tobytes()
    point = ["update_thermo_TPX", "update_transport", "set_vars", "update", "diffusion_coefficient"]
    sources = ["S_N_agg", "S_N_pri", "S_C_tot", "S_H_tot"]
    assert log == 2 * (2 * point + 3 * (point + sources))


def test_a_gas_wrapper_dropped_during_its_own_body_lives_to_its_end(mod):
    # The solver's field is the wrapper's last reference; the gas object it
    # reads replaces it in the middle of update_transport.
    freed, seen = [], []
    s = build(mod, "CTempFlameSolver")
    start(s)
    s.n_time_steps = 1
    Gas = type("Gas", (mod.CSootGas,), {"__del__": lambda self: freed.append(1)})
    fake = s.soot_gas.cantera_gas
    g = Gas(fake)
    g.update_MWs(np.array(s.soot_gas.MW_array))
    spare = s.soot_gas
    s.soot_gas = s.soot_model.soot_wrapper.soot_gas = g
    del g
    hit = type(fake)._hit

    def drop(self, name):
        if name == "viscosity" and not seen:
            s.soot_gas = s.soot_model.soot_wrapper.soot_gas = spare
            seen.append(len(freed))
        hit(self, name)
    fake._hit = drop.__get__(fake)
    quiet(s.solve)
    assert seen == [0] and freed == [1]


def test_subclass_solve_tdma_replaces_the_solver(mod):
    calls = []

    class S(mod.CTempFlameSolver):
        def solve_TDMA(self, a, b, c, d, x):
            calls.append(len(d))
            x[:] = 7.0
    sg, fl, sw, m = modular_flame_parts(mod, live=True)
    s = S(sg, fl, GRID, m)
    s.mdot_left = s.mdot_right = 0.3
    s.n_time_steps = 2
    quiet(s.solve)
    assert calls == [5] * 8 and (s.N_agg_n == 7.0).all() and s.N_agg_n is s.N_agg_n1


# ---------------------------------------------------------- set-up and mends

@pytest.mark.parametrize("name", ALL)
@pytest.mark.parametrize("grid", [np.array([0.0]), np.array([])])
def test_a_grid_of_fewer_than_two_points_is_refused(mod, name, grid):
    with pytest.raises(ValueError, match="at least two points"):
        build(mod, name, grid=grid)


@pytest.mark.parametrize("name", ["CFVSolver", "CFDSolver", "CTempFlameSolverOpt"])
def test_integer_system_arrays_are_refused_or_computed_in_float64(mod, name):
    s = build(mod, name)
    s.n_time_steps = 1
    if name != "CTempFlameSolverOpt":
        s.create_matrix()
        s.diag = np.zeros(len(GRID), dtype=int)
        with pytest.raises(TypeError, match="float64"):
            quiet(s.solve)
    t = build(mod, name)
    t.n_time_steps = 1
    t.N_agg_n = np.arange(1, 6) * 10**9 // 10**18 + np.ones(5, dtype=int)  # integers
    u = build(mod, name)
    u.n_time_steps = 1
    u.N_agg_n = np.ones(5)
    quiet(t.solve), quiet(u.solve)
    assert t.N_agg_n.dtype == np.float64 and t.N_agg_n.tobytes() == u.N_agg_n.tobytes()


def test_thomas_of_the_upwind_solver_tests_bounds_and_pivots(mod):
    s = mod.CTempFlameSolver.__new__(mod.CTempFlameSolver)
    a, b, c, d = np.array([1.0, 0.5]), np.array([4.0, 4.0, 3.0]), np.array([2.0, 1.0]), np.array([8.0, 9.0, 7.0])
    x = np.zeros(3)
    s.solve_TDMA(a, b, c, d, x)
    assert x.tobytes() == thomas(a, b, c, d).tobytes()
    assert b.tolist() == [4.0, 4.0, 3.0] and d.tolist() == [8.0, 9.0, 7.0]
    for args in ((a[:1], b, c, d, x), (a, b, c, d, np.zeros(2)), (a, b, c, np.zeros(0), x)):
        with pytest.raises(IndexError, match=r"Out of bounds on buffer access \(axis 0\)"):
            s.solve_TDMA(*args)
    with pytest.raises(ZeroDivisionError, match="float division"):
        s.solve_TDMA(a, np.zeros(3), c, d, x)
    with pytest.raises(ValueError):
        s.solve_TDMA(a, b, c, d, np.zeros(3, dtype=int))


def test_pickle_round_trip_after_a_solve(mod):
    for name in ALL:
        s = build(mod, name)
        start(s)
        s.n_time_steps = 2
        quiet(s.solve)
        r = pickle.loads(pickle.dumps(s))
        for a, b in zip(state(s), state(r)):
            assert a.tobytes() == b.tobytes()
        quiet(s.solve), quiet(r.solve)
        for a, b in zip(state(s), state(r)):
            assert a.tobytes() == b.tobytes()


HOSTILE = {
    "n_points raised": "s.n_points = 50\ns.solve()",
    "n_points raised, scrubbing": "s.solve(); s.n_points = 50\ns.update_w_scrub()",
    "n_points huge": memory_capped("s.n_points = 2**31 - 1\ns.solve()"),
    "n_points huge, grid spacing": memory_capped("s.n_points = 2**31 - 1\ns.create_dx()"),
    "n_species huge": memory_capped("s.n_species = 2**31 - 1\ns.solve()"),
    "n_points raised during solve": memory_capped("""
        base = type(s.soot_gas)
        class G(base):
            def update_lambda_gas(self):
                s.n_points = 2**31 - 1
                base.update_lambda_gas(self)
            def update_transport(self):
                s.n_points = 2**31 - 1
                base.update_transport(self)
        g = G(s.soot_gas.cantera_gas); g.update_MWs(np.array(s.soot_gas.MW_array))
        s.soot_gas = g
        (s.soot if hasattr(s, "soot") else s.soot_model.soot_wrapper).soot_gas = g
        s.solve()
    """),
    "short arrays": "if tf: s.dz = [1.0]\nelse: s.lower = np.zeros(1)\ns.solve()",
    "X too few rows": "s.X = np.zeros((1, 5))\ns.solve()",
    "X too few columns": "s.solve(); s.X = np.full((3, 2), 0.3)\ns.update_w_scrub()",
    "model callback replaces fields": """
        class M(type(s.soot_gas)):
            def update_lambda_gas(self):
                for f in ("T", "rho", "mu", "u", "dz", "dx", "D", "B_N_agg", "N_agg_n", "X", "diag", "soot",
                          "soot_gas"):
                    try:
                        setattr(s, f, None)
                    except (AttributeError, NotImplementedError, TypeError):
                        pass
            def update_transport(self):
                self.update_lambda_gas()
        g = M(None); g.update_MWs(np.array(s.soot_gas.MW_array))
        s.soot_gas = g
        if hasattr(s, "soot"): s.soot.soot_gas = g
        s.solve()
    """,
}


@pytest.mark.parametrize("name", ALL)
@pytest.mark.parametrize("case", list(HOSTILE))
def test_hostile_input_gives_an_exception_never_a_crash(run_python, name, case):
    if name in ("CFVSolver", "CFDSolver") and case in ("n_points raised, scrubbing", "X too few rows",
                                                       "X too few columns"):
        pytest.skip("no scrubbing table; the profiles and X are made anew by every solve")
    if name not in ("CFVSolver", "CFDSolver") and case == "n_points huge, grid spacing":
        pytest.skip("the grid spacing is made by the constructor alone")
    from modular import hostile_case

    last = hostile_case(run_python, name, """
        from layouts import modular_flame_parts
        sg, flame, sw, m = modular_flame_parts(mod, live=True)
        grid = np.array([0.0, 0.003, 0.0045, 0.011, 0.0175])
        tf = NAME == "CTempFlameSolver"
        s = getattr(mod, NAME)(sg, flame, grid, m if tf else sw)
        s.mdot_left = s.mdot_right = 0.3
        s.n_time_steps = 2
    """, HOSTILE[case])
    assert last.startswith(("IndexError", "TypeError", "AttributeError", "ValueError", "no error")), last
    if case.startswith(("n_points", "n_species", "X too few", "short")):
        assert last.startswith("IndexError"), last


# ---------------------------------------------------------- a real flame

@pytest.fixture(scope="module")
def real_flame_solvers(mod, burner_flame):
    from modular import flame_solver

    gas, flame = burner_flame
    grid = np.linspace(0.0, flame.grid[-1], 9)
    out = {}
    for name in ALL:
        s, g, sw, m = flame_solver(mod, name, flame, grid)
        sw.oxidation_enabled = False
        s.n_time_steps, s.dt = 10, 1e-6
        quiet(s.solve)
        out[name] = (s, g, m)
    return out


@pytest.mark.parametrize("name", ALL)
def test_real_flame_solver_checkpoints_on_a_plain_copy_of_the_flame(mod, real_flame_solvers, burner_flame, name):
    s = real_flame_solvers[name][0]

    def build(flame):
        t = type(s)(s.soot_gas, flame, np.array(s.grid), s.soot_model if name == "CTempFlameSolver" else s.soot)
        t.mdot_left, t.boundary_type_right, t.dt = s.mdot_left, s.boundary_type_right, s.dt
        return t

    check_flame_checkpoint(build, burner_flame[1])


@pytest.mark.parametrize("name", ALL)
def test_real_flame_values_are_finite_and_at_or_above_the_floors(real_flame_solvers, name):
    s, g, m = real_flame_solvers[name]
    floors = (m.N_agg_min, m.N_pri_min, m.C_tot_min, m.H_tot_min)
    first = 1 if name == "CTempFlameSolver" else 0  # its left flux row may dip below the floor
    for v, fl in zip(state(s), floors):
        assert np.isfinite(v).all() and (v[first:] >= fl * (1 - 1e-12)).all()
    assert np.array(s.C_tot_n)[-2] > 10 * m.C_tot_min


def test_real_flame_scrubbing_balances_carbon_with_oxidation_off(real_flame_solvers):
    s, g, m = real_flame_solvers["CTempFlameSolver"]
    s.update_w_scrub()
    nC = np.array([g.n_atoms(k, "C") for k in range(g.n_species)], float)
    for i in range(s.n_points):
        s.soot_gas.update_thermo_TPX(s.T[i], s.P, s.X[:, i])
        s.soot_gas.update_transport()
        m.set_vars(np.array([V[i] for V in state(s)]))
        m.update()
        made = s.soot_gas.rho * m.S_C_tot()  # mol C /(m3 s) into soot, oxidation off
        taken = -(nC @ s.w_scrub[:, i])
        assert taken == pytest.approx(made, rel=1e-9, abs=1e-12 * max(abs(made), 1.0))
