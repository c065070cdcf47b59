"""Classic plug-flow reactors CPFROde and CPFRSootOde: the right-hand side against a transcription of
its formulas, the order of gas and model calls, Cantera's own reactor, element balances, a closed
form, pickling, overrides and hostile state vectors."""

import copy
import os
import pickle

import numpy as np
import pytest

from fakes import FakeGas

ct = pytest.importorskip("cantera")
_pyrandel = pytest.importorskip("pyrandel.lib._pyrandel")
from gases import RICH_FLAME_X, configured_model, pah_gas  # noqa: E402

CPFROde = _pyrandel.CPFROde
CPFRSootOde = _pyrandel.CPFRSootOde
CSootModel = _pyrandel.CSootModel
SOOT_NAMES = ["N_agg", "N_pri", "C_tot", "H_tot"]
TUBE = dict(area=np.pi * 0.005**2, perimeter=np.pi * 0.01)


class Gas(FakeGas):
    """The stand-in gas with the two reads a plug-flow energy balance needs."""

    cp_value = 1250.0
    mws = np.array([2.0, 16.0, 28.0])

    @property
    def cp(self):
        self._hit("cp")
        return self.cp_value

    @property
    def molecular_weights(self):
        self._hit("molecular_weights")
        return self.mws


class Soot:
    """A duck-typed classic soot model that logs every name the reactor asks for."""

    def __init__(self, log, n=3):
        self.log, self.n = log, n
        self.vf = 1e-7
        self.values = {"N_agg": 1e-8, "N_pri": 2e-8, "C_tot": 1e-3, "H_tot": 2e-4, "Av": 6.02214076e23}
        self.sources = {"N_agg": -1e-3, "N_pri": 2e-3, "C_tot": 0.5, "H_tot": 0.05}
        self.steady = {"steady_state_physical_dimerization": True, "steady_state_PAH_adsorption": True}
        self._scrub = np.zeros(n)

    def __getattr__(self, name):
        if name in self.values:
            self.log.append(name)
            return self.values[name]
        if name in self.steady:
            self.log.append(name)
            return self.steady[name]
        if name.startswith("S_"):
            return lambda: (self.log.append(name), self.sources[name[2:]])[1]
        raise AttributeError(name)

    @property
    def scrub_wdot(self):
        self.log.append("scrub_wdot")
        return self._scrub

    def volume_fraction(self):
        self.log.append("volume_fraction()")
        return self.vf

    def update_gas(self, T, P, density, viscosity, mean_MW, X):
        self.log.append("update_gas")
        self.gas_args = (T, P, density, viscosity, mean_MW, X)
        self._scrub = np.zeros_like(X)

    def update_solution(self, solution):
        self.log.append("update_solution")
        self.solution = solution

    def update_scrub_wdot(self):
        self.log.append("update_scrub_wdot")
        self._scrub[:] = [-1e-4, 2e-5, 0.0]

    def diffus_coeff(self):
        self.log.append("diffus_coeff()")
        return 3e-6

    def d_m(self):
        self.log.append("d_m()")
        return 2e-8


# ------------------------------------------------------------ transcription

def interp(x, profile):
    return np.interp(x, profile[0, :], profile[1, :])


def ref_external_heat(r, z, T, Nu=None):
    D_h = 4 * r.area / r.perimeter
    h = (r.Nu_const_temp if Nu is None else Nu) * 1e10 / D_h
    return (r.perimeter * h / r.area) * (interp(z, r.temp_value) - T)


def ref_call(r, gas, soot, t, y, soot_on=True, T=None, dT=None):
    """One evaluation written out in Python, as the reactors describe it."""
    Ys = y[r.Y_offset:r.soot_offset]
    gas.set_unnormalized_mass_fractions(Ys)
    gas.TP = (y[r.T_offset] if T is None else T), r.P
    wdot = gas.net_production_rates
    rho = r.fixed_density if r._enable_fixed_density else float(gas.density)
    vf = float(min(soot.volume_fraction(), 0)) if soot_on else 0.0
    u = y[r.rho_u_vfv_offset] / ((1 - vf) * rho)
    if dT is None:
        if r._use_temp_time_history:
            dT = interp(t, r.time_derivative_temp_history) / u
        else:
            dT = ((ref_external_heat(r, t, y[r.T_offset]) - np.dot(gas.partial_molar_enthalpies, wdot))
                  / (rho * u * gas.cp))
    if not soot_on:
        return np.hstack((1 / u, 0.0, dT, wdot * gas.molecular_weights / (rho * u)))
    soot.update_gas(gas.T, gas.P, gas.density, gas.viscosity, gas.mean_molecular_weight, gas.X)
    soot.update_solution(y[r.soot_offset:])
    soot.update_scrub_wdot()
    m_loss = np.sum(soot.scrub_wdot * gas.molecular_weights)
    D_h = 4 * r.area / r.perimeter
    k_dep = r.k_dep
    if r._enable_wall_deposition:
        nu = gas.viscosity / rho
        f = 0.0791 / (gas.density * u * D_h / gas.viscosity) ** 0.25
        k_dep = 0.042 * u * f ** 0.5 * (nu / soot.diffus_coeff()) ** (-0.666666666667)
    dM = [float(getattr(soot, "S_" + n)() / u - getattr(soot, n) * m_loss / (rho * u)
                - (1 / ((1 - vf) * u)) * (4 / D_h) * k_dep * getattr(soot, n)) for n in SOOT_NAMES]
    if not getattr(soot, "steady_state_physical_dimerization", True):
        L = soot.phy_dimer_index_in_gas
        wdot[L[0]:L[-1] + 1] = soot.phy_dimer_wdot
    if not getattr(soot, "steady_state_PAH_adsorption", True):
        L = soot.soot_PAH_index_in_gas
        wdot[L[0]:L[-1] + 1] = soot.soot_PAH_wdot
    dY = ((wdot + soot.scrub_wdot) * gas.molecular_weights - Ys * m_loss) / (rho * u)
    return np.hstack((1 / u, (1 - vf) * m_loss, dT, dY, *dM))


# ----------------------------------------------------------------- fixtures

@pytest.fixture(scope="module")
def sooty():
    gas, pahs = pah_gas()
    gas.TPX = 1800.0, ct.one_atm, RICH_FLAME_X
    return gas, pahs


def state(gas, soot=(1e-8, 1e-7, 1e-3, 1e-4), G=None):
    return np.hstack([[0.0, gas.density * 1.0 if G is None else G, gas.T], gas.Y, soot])


def reactor(cls, gas, soot=None, **attrs):
    r = cls(gas)
    for k, v in dict(TUBE, **attrs).items():
        setattr(r, k, v)
    if soot is not None:
        r.soot_model = soot
    return r


# ------------------------------------------------------------- construction

@pytest.mark.parametrize("cls,expected", [
    (CPFROde, dict(Nu_const_temp=3.66, Nu_const_heat=4.63, soot_offset=0, _enable_soot=False,
                   _use_temp_value=False, time_derivative_temp_history=None)),
    (CPFRSootOde, dict(soot_offset=6, T=0.0, _use_temp_value=True, _enable_soot=False)),
])
def test_constructor_defaults(cls, expected):
    gas = Gas()
    r = cls(phase=gas)
    assert r.gas is gas and r.P == 90000.0 and r.wdot is gas.wdot and r.soot_model is None
    assert (r.Rt_offset, r.rho_u_vfv_offset, r.T_offset, r.Y_offset) == (0, 1, 2, 3)
    assert (r.u, r.fixed_density, r.k_dep, r.perimeter, r.area) == (0.0,) * 5
    assert not (r._enable_fixed_density or r._use_fixed_density or r._enable_wall_deposition
                or r._use_temp_time_history)
    for k, v in expected.items():
        assert getattr(r, k) == v, k
    with pytest.raises(AttributeError):
        r.deposit_thickness_growth_rate
    assert type(r).__doc__ == f"{cls.__name__}(phase)"
    assert cls.external_heat.__doc__ == f"{cls.__name__}.external_heat(self, double z, double T)"


def test_constructor_refuses_rates_that_are_no_array():
    gas = Gas()
    gas.wdot = [1.0, 2.0, 3.0]
    for cls in (CPFROde, CPFRSootOde):
        with pytest.raises(TypeError, match="Cannot convert list to numpy.ndarray"):
            cls(gas)


def test_soot_enabled_property():
    gas = Gas()
    r = CPFROde(gas)
    with pytest.raises(AttributeError, match="_soot_enabled"):
        r.soot_enabled
    with pytest.raises(AttributeError, match="_soot_enabled"):
        r(0.0, np.ones(6))
    r.Y_offset = 4
    flag = [1]
    r.soot_enabled = flag
    assert r.soot_enabled is flag and r._soot_enabled is flag and r.soot_offset == 7
    r.Y_offset = 3
    r.soot_enabled = 0
    assert r.soot_enabled == 0 and r.soot_offset == 7
    with pytest.raises(NotImplementedError, match="__del__"):
        del r.soot_enabled
    del r._soot_enabled
    with pytest.raises(AttributeError):
        r.soot_enabled


# ------------------------------------------------------ against transcription

def configure(r, mode):
    if mode == "energy":
        r.temp_value = np.array([[0.0, 0.05, 0.2], [1500.0, 1600.0, 1400.0]])
    elif mode == "history":
        r._use_temp_time_history = True
        r.time_derivative_temp_history = np.array([[0.0, 1.0], [-2e4, 5e4]])
    elif mode == "deposition":
        r.temp_value = np.array([[0.0, 1.0], [1500.0, 1500.0]])
        r._enable_wall_deposition = True
    elif mode == "fixed":
        r.temp_value = np.array([[0.0, 1.0], [1500.0, 1500.0]])
        r._enable_fixed_density = True
        r.fixed_density = 0.15
        r.k_dep = 0.3


@pytest.mark.parametrize("mode", ["energy", "history", "deposition", "fixed"])
@pytest.mark.parametrize("soot_on", [False, True])
def test_cpfrode_matches_its_formulas_on_a_real_gas(sooty, mode, soot_on):
    gas, pahs = sooty
    gas.TPX = 1800.0, ct.one_atm, RICH_FLAME_X
    soot = configured_model(gas, pahs, "cross_linking")
    r = reactor(CPFROde, gas, soot)
    configure(r, mode)
    r.soot_enabled = True
    r.soot_enabled = soot_on
    y = state(gas)
    got = r(0.07, y)
    k_dep = r.k_dep
    want = ref_call(r, gas, soot, 0.07, y, soot_on)
    assert got.shape == (gas.n_species + (7 if soot_on else 3),)
    np.testing.assert_allclose(got, want, rtol=1e-13, atol=0)
    if mode == "deposition" and soot_on:
        assert k_dep > 0
        assert r.deposit_thickness_growth_rate == pytest.approx(
            k_dep * float(gas.density) * soot.N_agg * soot.Av * np.pi / 6 * soot.d_m() ** 3, rel=1e-14)


@pytest.mark.parametrize("mode", ["position", "time", "state", "deposition"])
def test_cpfrsootode_matches_its_formulas_on_a_real_gas(sooty, mode):
    gas, pahs = sooty
    gas.TPX = 1800.0, ct.one_atm, RICH_FLAME_X
    soot = configured_model(gas, pahs, "reactive_dimerization")
    r = reactor(CPFRSootOde, gas, soot, temp_value=np.array([[0.0, 0.01, 0.1], [1700.0, 1850.0, 1600.0]]))
    y = state(gas)
    y[0] = 0.004
    T = {"position": interp(0.03, r.temp_value), "time": interp(0.004, r.temp_value), "state": y[2],
         "deposition": interp(0.03, r.temp_value)}[mode]
    if mode == "time":
        r._use_temp_time_history = True
    elif mode == "state":
        r._use_temp_value = False
    elif mode == "deposition":
        r._enable_wall_deposition = True
    got = r(0.03, y)
    assert r.T == T
    want = ref_call(r, gas, soot, 0.03, y, T=T, dT=0.0)
    np.testing.assert_allclose(got, want, rtol=1e-13, atol=0)
    assert got[2] == 0.0 and got.shape == (gas.n_species + 7,)


def test_gas_and_model_calls_in_order():
    gas = Gas()
    soot = Soot(gas.calls)
    r = reactor(CPFROde, gas, soot, temp_value=np.array([[0.0, 1.0], [1000.0, 1100.0]]),
                _enable_wall_deposition=True)
    r.soot_enabled = True
    soot.steady["steady_state_physical_dimerization"] = False
    soot.values.update(phy_dimer_index_in_gas=[1, 2], phy_dimer_wdot=np.array([7.0, 8.0]))
    y = np.array([0.0, 0.1, 1150.0, 0.2, 0.3, 0.5, 1e-8, 2e-8, 1e-3, 2e-4])
    gas.calls.clear()
    rates = gas.wdot.copy()
    got = r(0.5, y)
    soot_vars = [x for n in SOOT_NAMES for x in ("S_" + n, n, n)]
    assert gas.calls == (
        ["set_unnormalized_mass_fractions", "TP=", "net_production_rates", "density", "volume_fraction()",
         "partial_molar_enthalpies", "cp", "T", "P", "density", "viscosity", "mean_molecular_weight", "X",
         "update_gas", "update_solution", "update_scrub_wdot", "scrub_wdot", "molecular_weights",
         "viscosity", "density", "viscosity", "diffus_coeff()", "N_agg", "Av", "d_m()"]
        + soot_vars
        + ["steady_state_physical_dimerization", "phy_dimer_index_in_gas", "phy_dimer_index_in_gas",
           "phy_dimer_wdot", "steady_state_PAH_adsorption", "scrub_wdot", "molecular_weights"])
    np.testing.assert_array_equal(gas.args["set_unnormalized_mass_fractions"], y[3:6])
    assert gas.args["TP"] == (1150.0, 90000.0)
    assert list(r.wdot[1:3]) == [7.0, 8.0]  # the replaced rates stay in the field
    np.testing.assert_array_equal(soot.solution, y[6:])
    gas.calls.clear()
    gas.wdot[:] = rates
    soot.steady["steady_state_physical_dimerization"] = True
    want = ref_call(r, gas, soot, 0.5, y)
    np.testing.assert_allclose(got[:3], want[:3], rtol=1e-14)


def test_new_array_on_every_call(sooty):
    gas, pahs = sooty
    r = reactor(CPFRSootOde, gas, configured_model(gas, pahs, "cross_linking"),
                temp_value=np.array([[0.0], [1800.0]]))
    y = state(gas)
    a, b = r(0.0, y), r(0.0, y)
    assert a is not b and a is not y
    np.testing.assert_array_equal(a, b)


def test_python_subclass_model_takes_the_named_path_with_equal_results(sooty):
    gas, pahs = sooty
    gas.TPX = 1800.0, ct.one_atm, RICH_FLAME_X

    class Named(CSootModel):
        pass

    results = []
    y = state(gas)
    for cls in (CSootModel, Named):
        soot = configured_model(gas, pahs, "reactive_dimerization", cls=cls)
        r = reactor(CPFRSootOde, gas, soot, temp_value=np.array([[0.0], [1800.0]]), _enable_wall_deposition=True)
        results.append(r(0.0, y))
    np.testing.assert_array_equal(results[0], results[1])


def test_overrides_are_seen(sooty, mod, monkeypatch):
    gas, pahs = sooty
    seen = []

    class Sub(CPFRSootOde):
        def fanning_friction(self):
            seen.append("fanning_friction")
            return 0.01

    soot = configured_model(gas, pahs, "cross_linking")
    r = reactor(Sub, gas, soot, temp_value=np.array([[0.0], [1800.0]]), _enable_wall_deposition=True)
    y = state(gas)
    r(0.0, y)
    nu = gas.viscosity / float(gas.density)
    assert seen == ["fanning_friction"]
    assert r.k_dep == 0.042 * r.u * 0.01 ** 0.5 * (nu / soot.diffus_coeff()) ** (-0.666666666667)
    assert isinstance(r.deposit_thickness_growth_rate, float)

    # The module's np rebound to a wrapper: the named functions are used, with the same result.
    plain = reactor(CPFRSootOde, gas, soot, temp_value=np.array([[0.0, 1.0], [1800.0, 1700.0]]))
    want = plain(0.3, y)
    used = []

    class Wrapped:
        def __getattr__(self, name):
            used.append(name)
            return getattr(np, name)

    monkeypatch.setattr(mod, "np", Wrapped())
    np.testing.assert_array_equal(plain(0.3, y), want)
    assert {"interp", "sum", "hstack"} <= set(used)


# ------------------------------------------------------------- other methods

def test_external_heat_reynolds_fanning():
    gas = Gas()
    r = reactor(CPFROde, gas, temp_value=np.array([[0.0, 1.0], [1000.0, 1200.0]]))
    assert r.external_heat(0.25, 1000.0) == pytest.approx(ref_external_heat(r, 0.25, 1000.0), rel=1e-15)
    assert r.external_heat(5.0, 1200.0) == 0.0  # beyond the last abscissa: the last wall temperature
    s = reactor(CPFRSootOde, gas, temp_value=r.temp_value)
    with pytest.raises(AttributeError, match="Nu_const_temp"):
        s.external_heat(0.25, 1000.0)
    s.Nu_const_temp = 3.66
    assert s.external_heat(0.25, 1000.0) == pytest.approx(r.external_heat(0.25, 1000.0), rel=1e-14)
    s.Nu_const_temp = 0.0
    assert s.external_heat(0.25, 1000.0) == 0.0
    r.u = 2.0
    re = float(gas.density) * 2.0 * (4 * r.area / r.perimeter) / gas.visc
    assert r.reynolds() == pytest.approx(re, rel=1e-15)
    assert r.fanning_friction() == pytest.approx(0.0791 / re ** 0.25, rel=1e-15)
    r.u = 0.0
    with pytest.raises(ZeroDivisionError, match="float division by zero"):
        r.fanning_friction()


@pytest.mark.parametrize("cls", [CPFROde, CPFRSootOde])
@pytest.mark.parametrize("attrs,message", [
    (dict(perimeter=0.0), "float division"),
    (dict(area=0.0), "float division"),
])
def test_external_heat_zero_geometry(cls, attrs, message):
    r = reactor(cls, Gas(), temp_value=np.array([[0.0], [1.0]]), **attrs)
    if cls is CPFRSootOde:
        r.Nu_const_temp = 3.66
    with pytest.raises(ZeroDivisionError, match=message):
        r.external_heat(0.0, 1.0)


@pytest.mark.parametrize("cls,attrs,message", [
    (CPFROde, dict(soot_model=None), "soot model is enabled, but not assigned"),
    (CPFRSootOde, dict(soot_model=None), "soot model is enabled, but not assigned"),
    (CPFROde, dict(soot_model=1, area=0.0), "Wrong reactor geometry!"),
    (CPFRSootOde, dict(soot_model=1, perimeter=-1.0), "Wrong reactor geometry!"),
    (CPFROde, dict(soot_model=1, _use_temp_value=True, _use_temp_time_history=True),
     "You cannot use temperature value and temperature history together"),
    (CPFRSootOde, dict(soot_model=1, _use_temp_value=False),
     "You have to use temperature value or temperature history"),
    (CPFRSootOde, dict(soot_model=1, _use_temp_value=True), None),
    (CPFROde, dict(soot_model=None, _use_temp_value=True), "soot model is enabled"),
])
def test_initialize(cls, attrs, message):
    r = reactor(cls, Gas(), **attrs)
    if cls is CPFROde:
        r.soot_enabled = True
    if message is None:
        assert r.initialize() is None
    else:
        with pytest.raises(Exception, match=message):
            r.initialize()


# ---------------------------------------------------------------- failures

@pytest.mark.parametrize("cls,attrs,y,match", [
    (CPFRSootOde, {}, np.ones(6), "shorter than soot_offset"),
    (CPFRSootOde, {}, np.ones(9), "shorter than soot_offset"),
    (CPFRSootOde, dict(rho_u_vfv_offset=10), np.ones(10), "rho_u_vfv_offset"),
    (CPFRSootOde, dict(Rt_offset=-1), np.ones(10), "Rt_offset"),
    (CPFRSootOde, dict(_use_temp_value=False, T_offset=12), np.ones(10), "T_offset"),
    (CPFRSootOde, dict(soot_offset=8), np.ones(10), "shorter than soot_offset"),
    (CPFROde, dict(soot_offset=6), np.ones(5), "shorter than soot_offset"),
    (CPFROde, dict(soot_offset=6, T_offset=7), np.ones(6), "T_offset"),
    (CPFRSootOde, dict(soot_offset=-1), np.ones(10),
     r"^state vector of length 10 holds 1 entries from soot_offset = -1 on, fewer than 4$"),
    (CPFROde, dict(soot_offset=-3, soot=True), np.ones(9),
     r"^state vector of length 9 holds 3 entries from soot_offset = -3 on, fewer than 4$"),
    (CPFROde, dict(soot_offset=6, soot=True), np.ones(9), "shorter than soot_offset"),
    (CPFROde, dict(soot_offset=6), [], "outside the state vector of length 0"),
])
def test_state_vector_layout_is_checked_before_any_work(cls, attrs, y, match):
    gas = Gas()
    r = reactor(cls, gas, Soot(gas.calls), temp_value=np.array([[0.0], [1000.0]]))
    soot_on = attrs.pop("soot", False)
    if cls is CPFROde:
        r.soot_enabled = soot_on
    for k, v in attrs.items():
        setattr(r, k, v)
    gas.calls.clear()
    with pytest.raises(IndexError, match=match):
        r(0.0, y)
    assert gas.calls == []


@pytest.mark.parametrize("cls", [CPFROde, CPFRSootOde])
@pytest.mark.parametrize("Y_offset,soot_offset", [(3, 6), (-7, -4), (3, -4), (-7, 6), (-100, 6), (0, -4)])
def test_offsets_are_slice_bounds_as_python_reads_them(cls, Y_offset, soot_offset):
    """The gas and the soot model receive y[Y_offset:soot_offset] and y[soot_offset:] as NumPy gives them;
    a layout that names the same entries from the end gives the same bits."""
    y = np.array([0.0, 0.1, 1000.0, 0.2, 0.3, 0.5, 1e-8, 2e-8, 1e-3, 2e-4])
    out = []
    for offsets in ((Y_offset, soot_offset), (3, 6)):
        gas = Gas()
        soot = Soot(gas.calls)
        r = reactor(cls, gas, soot, temp_value=np.array([[0.0], [1000.0]]))
        if cls is CPFROde:
            r.soot_enabled = True
        r.Y_offset, r.soot_offset = offsets
        try:
            out.append(r(0.0, y).tobytes())
        except ValueError as e:  # a species slice of another length than the gas's: NumPy's own error
            assert "broadcast" in str(e)
            out.append(None)
        np.testing.assert_array_equal(gas.args["set_unnormalized_mass_fractions"], y[offsets[0]:offsets[1]])
        np.testing.assert_array_equal(soot.solution, y[offsets[1]:])
    if len(y[Y_offset:soot_offset]) == 3:
        assert out[0] == out[1]


@pytest.mark.parametrize("cls,attrs", [
    (CPFRSootOde, dict(temp_value=None)),
    (CPFRSootOde, dict(temp_value=None, _use_temp_time_history=True)),
    (CPFROde, dict(temp_value=None)),
    (CPFROde, dict(_use_temp_time_history=True, time_derivative_temp_history=None)),
    (CPFROde, dict(temp_value=np.array([1000.0, 1100.0]))),
])
def test_missing_or_unreadable_profile_raises(cls, attrs):
    gas = Gas()
    r = reactor(cls, gas, Soot(gas.calls), **attrs)
    if cls is CPFROde:
        r.soot_enabled = True
    with pytest.raises((TypeError, IndexError, ValueError)):
        r(0.0, np.array([0.0, 0.1, 1000.0, 0.2, 0.3, 0.5, 1e-8, 2e-8, 1e-3, 2e-4]))
    assert r.T == 0.0 if cls is CPFRSootOde else True


@pytest.mark.parametrize("cls", [CPFROde, CPFRSootOde])
def test_zero_velocity_and_missing_model(cls):
    gas = Gas()
    r = reactor(cls, gas, Soot(gas.calls), temp_value=np.array([[0.0], [1000.0]]))
    if cls is CPFROde:
        r.soot_enabled = True
    y = np.array([0.0, 0.0, 1000.0, 0.2, 0.3, 0.5, 1e-8, 2e-8, 1e-3, 2e-4])
    with pytest.raises(ZeroDivisionError, match="float division"):
        r(0.0, y)
    r.soot_model = None
    y[1] = 0.1
    with pytest.raises(AttributeError, match="volume_fraction"):
        r(0.0, y)


def test_positive_volume_fraction_counts_as_zero_negative_enters():
    gas = Gas()
    soot = Soot(gas.calls)
    r = reactor(CPFRSootOde, gas, soot, temp_value=np.array([[0.0], [1000.0]]), k_dep=0.2)
    y = np.array([0.0, 0.1, 1000.0, 0.2, 0.3, 0.5, 1e-8, 2e-8, 1e-3, 2e-4])
    for vf in (0.3, -0.25):
        soot.vf = vf
        got = r(0.0, y)
        np.testing.assert_allclose(got, ref_call(r, gas, soot, 0.0, y, T=1000.0, dT=0.0), rtol=1e-15)
    assert r.u == pytest.approx(0.1 / (1.25 * float(gas.density)), rel=1e-15)


# -------------------------------------------------------------- physics

def test_soot_off_matches_cantera_constant_pressure_reactor():
    mech = "gri30.yaml"
    gas = ct.Solution(mech)
    gas.TPX = 1200.0, ct.one_atm, "CH4:1, O2:2, N2:7.52"

    class Adiabatic(CPFROde):
        def external_heat(self, z, T):
            return 0.0

    r = Adiabatic(gas)
    r.soot_offset = 3 + gas.n_species
    r.soot_enabled = False
    y0 = state(gas, soot=())
    from scipy.integrate import solve_ivp
    sol = solve_ivp(r, (0.0, 0.5), y0, method="BDF", rtol=1e-9, atol=1e-14)
    assert sol.success
    yL = sol.y[:, -1]
    ref = ct.Solution(mech)
    ref.TPX = 1200.0, ct.one_atm, "CH4:1, O2:2, N2:7.52"
    net = ct.ReactorNet([ct.IdealGasConstPressureReactor(ref, clone=False)])
    net.rtol, net.atol = 1e-10, 1e-16
    net.advance(yL[0])
    assert yL[2] > 2500.0  # it burned
    assert yL[2] == pytest.approx(ref.T, rel=1e-4)
    major = ref.Y > 1e-3
    np.testing.assert_allclose(yL[3:][major], ref.Y[major], rtol=1e-4)
    assert yL[1] == y0[1]


def test_residence_time_along_a_linear_temperature_profile():
    # Frozen chemistry (nitrogen and argon) and no soot precursors: the mass flux G stays, and
    # dtau/dz = rho/G = P MW / (G R T(z)) integrates to P MW / (G R a) ln(1 + a z / T0).
    gas = ct.Solution("gri30.yaml")
    gas.TPX = 1000.0, ct.one_atm, "N2:0.8, AR:0.2"
    soot = configured_model(gas, [], "reactive_dimerization")
    T0, a, L = 1000.0, 2000.0, 0.4
    r = reactor(CPFRSootOde, gas, soot, temp_value=np.array([[0.0, L], [T0, T0 + a * L]]))
    G = 0.3
    y0 = state(gas, soot=[soot.N_agg_min, soot.N_pri_min, soot.C_tot_min, soot.H_tot_min], G=G)
    from scipy.integrate import solve_ivp
    z = np.linspace(0, L, 5)
    sol = solve_ivp(r, (0.0, L), y0, method="BDF", t_eval=z, rtol=1e-11, atol=1e-30)
    assert sol.success
    MW = gas.mean_molecular_weight
    tau = ct.one_atm * MW / (G * ct.gas_constant * a) * np.log(1 + a * z / T0)
    np.testing.assert_allclose(sol.y[0], tau, rtol=1e-7, atol=1e-15)
    np.testing.assert_array_equal(sol.y[1], G)


def test_soot_growth_conserves_mass_carbon_and_hydrogen(sooty):
    gas, pahs = sooty
    gas.TPX = 1800.0, ct.one_atm, RICH_FLAME_X
    soot = configured_model(gas, pahs, "cross_linking", oxidation_enabled=False)
    r = reactor(CPFRSootOde, gas, soot, temp_value=np.array([[0.0, 0.02], [1800.0, 1750.0]]))
    ns = gas.n_species
    floor = [soot.N_agg_min, soot.N_pri_min, soot.C_tot_min, soot.H_tot_min]
    y0 = state(gas, soot=floor)
    atol = np.hstack([[1e-12, 1e-12, 1e-6], np.full(ns, 1e-14), np.full(4, 1e-24)])
    from scipy.integrate import solve_ivp
    sol = solve_ivp(r, (0.0, 0.01), y0, method="BDF", rtol=1e-10, atol=atol)
    assert sol.success
    nC = np.array([gas.n_atoms(k, "C") for k in range(ns)])
    nH = np.array([gas.n_atoms(k, "H") for k in range(ns)])
    MW = gas.molecular_weights
    mC, mH = gas.atomic_weight("C") / 1000, gas.atomic_weight("H") / 1000

    def fluxes(y):
        G, Y, s = y[1], y[3:3 + ns], y[3 + ns:]
        return np.array([G * (np.sum(Y * nC / MW) * 1000 + s[2]), G * (np.sum(Y * nH / MW) * 1000 + s[3]),
                         G * (1 + s[2] * mC + s[3] * mH)])

    start = fluxes(sol.y[:, 0])
    for y in sol.y.T:
        np.testing.assert_allclose(fluxes(y), start, rtol=1e-8)
    end = sol.y[:, -1]
    assert end[-2] > 1e3 * floor[2]       # soot carbon grew by orders of magnitude
    assert end[1] < y0[1] * (1 - 1e-4)    # the gas lost measurable mass to the particles


# ---------------------------------------------------------------- pickling

@pytest.mark.parametrize("cls", [CPFROde, CPFRSootOde])
def test_pickle_round_trip_keeps_members_and_results(sooty, cls):
    gas, pahs = sooty
    gas.TPX = 1800.0, ct.one_atm, RICH_FLAME_X
    soot = configured_model(gas, pahs, "cross_linking")
    r = reactor(cls, Gas(), temp_value=np.array([[0.0, 1.0], [1800.0, 1700.0]]), _enable_wall_deposition=True)
    if cls is CPFROde:
        r.soot_enabled = True
    else:
        r.Nu_const_temp = 3.66
    for restored in (pickle.loads(pickle.dumps(r)), copy.deepcopy(r)):
        assert type(restored.gas) is Gas and restored.gas is not r.gas
        for k in ("soot_offset", "P", "area", "perimeter", "_enable_wall_deposition", "_enable_soot"):
            assert getattr(restored, k) == getattr(r, k)
        np.testing.assert_array_equal(restored.temp_value, r.temp_value)
        if cls is CPFROde:
            assert restored.soot_enabled is True
        else:
            assert restored.Nu_const_temp == 3.66
    # on a Cantera gas with a model: copied through the model's own pickling (the gas is shared)
    r = reactor(cls, gas, soot, temp_value=r.temp_value, _enable_wall_deposition=True)
    if cls is CPFROde:
        r.soot_enabled = True
    y = state(gas)
    a = r(0.1, y)
    r2 = copy.deepcopy(r, {id(gas): gas})
    assert r2.deposit_thickness_growth_rate == r.deposit_thickness_growth_rate
    assert r2.soot_model is not soot and r2.gas is gas
    np.testing.assert_array_equal(r2(0.1, y), a)


class Sub(CPFRSootOde):
    pass


def test_subclass_pickles_its_dict_and_members():
    s = Sub(Gas())
    s.extra = [1, 2]
    s.Nu_const_temp = 4.0
    r = pickle.loads(pickle.dumps(s))
    assert type(r) is Sub and r.extra == [1, 2] and r.Nu_const_temp == 4.0
    assert r.__dict__ == {"extra": [1, 2]} and r._enable_soot is False


# ------------------------------------------------------------ hostile input

HOSTILE = """
import numpy as np, sys
sys.path.insert(0, {tests!r})
from fakes import FakeGas
from pyrandel.lib._pyrandel import CPFROde, CPFRSootOde, CSootModel

class Gas(FakeGas):
    cp = 1250.0
    molecular_weights = np.array([2.0, 16.0, 28.0])

good = np.array([0.0, 0.1, 1000.0, 0.2, 0.3, 0.5, 1e-8, 2e-8, 1e-3, 2e-4])
cases = [good[:4], np.array([]), np.full(10, np.nan), good.astype(int), np.vstack([good, good]),
         np.repeat(good, 2)[::2], list(good), None, 3.0, "abcdefghij", good.astype(np.float32),
         np.full(10, np.inf), good[::-1]]
for cls in (CPFROde, CPFRSootOde):
    for soot in (CSootModel(), None):
        r = cls(Gas())
        r.area, r.perimeter = 1.0, 4.0
        r.temp_value = np.array([[0.0], [1000.0]])
        r.soot_model = soot
        if cls is CPFROde:
            r.soot_offset = 6
            r.soot_enabled = soot is not None
        for y in cases:
            try:
                out = r(0.0, y)
                assert isinstance(out, np.ndarray)
            except Exception as e:
                pass
print("survived")
"""


def test_hostile_state_vectors_do_not_crash(run_python):
    proc = run_python(HOSTILE.format(tests=os.path.dirname(os.path.abspath(__file__))))
    assert proc.returncode == 0, proc.stderr[-3000:]
    assert proc.stdout.strip().endswith("survived")

