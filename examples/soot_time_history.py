"""Soot formation over a few milliseconds at a fixed gas state, integrated with scipy's solve_ivp.

The gas (gri30 with benzene, naphthalene and pyrene, a rich ethylene/air mixture at 1800 K) is held fixed:
the precursors and radicals are not used up, so this shows the soot model alone, not a reactor. The four
soot variables start at their floors (no soot) and are integrated with the model's source terms as the
right-hand side.

Stiffness and tolerances: the variables start at their floors (about 1e-24 mol/kg for N_agg and N_pri) and
rise by some twenty orders of magnitude within the first microseconds, then relax on the much slower
timescale of growth, oxidation and coagulation. Use an implicit or switching method (LSODA or BDF).
`update_solution` clips each variable to its floor, so an error below a floor has no effect: the absolute
tolerance is a small fraction of the floors, one value per variable (a single scalar `atol` such as 1e-12
would swamp N_agg and N_pri entirely). With C2H2 as a precursor instead of a PAH every dimer is a 4-carbon
particle and the problem becomes very stiff (the same integration takes minutes rather than milliseconds).

The same integration with carbonization_enabled shows what the default leaves out: oxidation takes carbon
only, so without carbonisation the soot's H/C climbs past 7 by 5 ms; with it H/C stays below 1.

Run with --no-plot to skip the figure; otherwise it is saved as a PNG when matplotlib is installed. The
figure draws the run with carbonisation as its main curve and the run at the default switches dashed
behind it, marked as unphysical: the two share N_agg, N_pri, C_tot and d_p and differ only in the soot's
hydrogen. The d_p and H/C panels start after t = 0: at t = 0 the variables sit at their floors, which
describe one particle of 378 carbon atoms per kg (2 nm), a placeholder rather than soot. The
first real particles are single dimers of the precursors (12 to 32 carbon atoms, about 1 nm: the
classic model counts one new particle per dimer), so d_p opens near 1 nm and grows from there.
"""
import argparse
import os
import sys

import cantera as ct
import numpy as np
from scipy.integrate import solve_ivp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pah_gas import RICH_FLAME_X, pah_gas  # noqa: E402
from soot_sources import configured_model  # noqa: E402

from pyrandel.lib._pyrandel import CSootModel  # noqa: E402


def time_history(gas, precursors, t_end, n_out=101, **switches):
    """Integrates the soot variables over [0, t_end] s at the gas object's current state; returns the
    model, the output times and the states (one row per time)."""
    soot = configured_model(gas, precursors, "reactive_dimerization", CSootModel, **switches)
    # The gas state is the same at every evaluation: hand it over once.
    soot.update_gas(gas.T, gas.P, gas.density, gas.viscosity, gas.mean_molecular_weight, gas.X)
    floors = np.array([soot.N_agg_min, soot.N_pri_min, soot.C_tot_min, soot.H_tot_min])

    def rhs(t, y):
        soot.update_solution(y)
        return [soot.S_N_agg(), soot.S_N_pri(), soot.S_C_tot(), soot.S_H_tot()]

    t_out = np.linspace(0.0, t_end, n_out)
    sol = solve_ivp(rhs, (0.0, t_end), floors, method="LSODA", t_eval=t_out, rtol=1e-6, atol=1e-3 * floors)
    if not sol.success:
        raise RuntimeError(sol.message)
    return soot, sol.t, sol.y.T


def properties(soot, states):
    """Primary-particle diameter (m), volume fraction and H/C of each state."""
    out = []
    for y in states:
        soot.update_solution(y)
        out.append((soot.d_p(), soot.volume_fraction(), soot.H_tot / soot.C_tot))
    return np.array(out)


def plot(t, physical, unphysical, path):
    """The run with carbonisation as the main curve, the one at the default switches dashed behind it;
    each a (label, states, properties) over the times t."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, axes = plt.subplots(2, 3, figsize=(12, 6.5), sharex=True)
    panels = [(lambda s, p: s[:, 0], "N_agg, mol/kg"), (lambda s, p: s[:, 1], "N_pri, mol/kg"),
              (lambda s, p: s[:, 2], "C_tot, mol/kg"), (lambda s, p: p[:, 0] * 1e9, "primary diameter d_p, nm"),
              (lambda s, p: p[:, 1], "soot volume fraction f_v"), (lambda s, p: p[:, 2], "H/C of the soot")]
    styles = (dict(color="tab:blue", lw=2, zorder=3), dict(color="0.5", ls="--", lw=1.5, zorder=2))
    for (label, states, props), style in zip((physical, unphysical), styles):
        for ax, (values, name) in zip(axes.flat, panels):
            y = values(states, props)
            first = 1 if "d_p" in name or "H/C" in name else 0  # at t = 0: the floor's placeholder particle
            ax.plot(t[first:] * 1e3, y[first:], label=label, **style)
            ax.set_ylabel(name)
            ax.grid(True, alpha=0.3)
    handles, labels = axes[0, 0].get_legend_handles_labels()
    fig.legend(handles, labels, loc="upper center", bbox_to_anchor=(0.5, 0.955), ncol=2, fontsize=9, frameon=False)
    fig.text(0.5, 0.895, "N_agg, N_pri, C_tot and d_p are the same in both runs: only the soot's hydrogen differs",
             ha="center", fontsize=8, color="0.35")
    axes[1, 2].annotate(f"dashed: H/C {unphysical[2][-1, 2]:.1f} at {t[-1] * 1e3:g} ms;\nno soot is this hydrogen-rich",
                        xy=(0.03, 0.88), xycoords="axes fraction", va="top", fontsize=8, color="0.35")
    # t = 0 is left out of d_p and H/C: the floors stand for one particle of 378 carbon atoms per kg (2 nm),
    # a placeholder; the first real particles are single precursor dimers, about 1 nm.
    ax = axes[1, 0]
    ax.axhline(2.0, color="0.35", ls=":", lw=1)
    ax.set_ylim(0.0, None)
    ax.annotate("dotted: the floors' placeholder particle at t = 0 (not drawn),\n378 C, 2 nm; the first real "
                "particles are single\nprecursor dimers (12 to 32 C, about 1 nm)", xy=(0.97, 0.04),
                xycoords="axes fraction", ha="right", va="bottom", fontsize=7.5, color="0.25")
    axes[1, 2].annotate("t = 0 (the floors' placeholder) not drawn", xy=(0.03, 0.97), xycoords="axes fraction",
                        ha="left", va="top", fontsize=8)
    for ax in axes[1]:
        ax.set_xlabel("t, ms")
    fig.suptitle("Soot at a fixed gas state (1800 K, rich C2H4/air)")
    fig.tight_layout(rect=(0, 0, 1, 0.92))
    fig.savefig(path, dpi=100)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--t-end", type=float, default=5.0, help="end time in ms (default 5)")
    parser.add_argument("--png", default="soot_time_history.png", help="where to save the figure")
    parser.add_argument("--no-plot", action="store_true", help="skip the figure")
    args = parser.parse_args(argv)

    gas, precursors = pah_gas()
    gas.TPX = 1800.0, ct.one_atm, RICH_FLAME_X
    t_end = args.t_end * 1e-3

    soot, t, states = time_history(gas, precursors, t_end)
    props = properties(soot, states)
    header = (f"{'t ms':>6}{'N_agg':>11}{'N_pri':>11}{'C_tot':>11}{'H_tot':>11}"
              f"{'d_p nm':>8}{'f_v':>10}{'H/C':>7}")
    print("soot variables in mol/kg, default switches (no carbonisation: H/C climbs past any real soot's)")
    print(header)
    print("-" * len(header))
    for ti, y, (d_p, f_v, h_c) in list(zip(t, states, props))[::10]:
        print(f"{ti * 1e3:>6.2f}" + "".join(f"{v:>11.3e}" for v in y) + f"{d_p * 1e9:>8.2f}{f_v:>10.2e}{h_c:>7.3f}")

    # Oxidation removes carbon only and carbonisation is off by default, so H/C keeps climbing.
    carb, _, carb_states = time_history(gas, precursors, t_end, carbonization_enabled=True)
    print(f"\nH/C at {args.t_end:g} ms: {props[-1, 2]:.3f} by default, "
          f"{carb_states[-1, 3] / carb_states[-1, 2]:.3f} with carbonization_enabled")

    if args.no_plot:
        return
    try:
        carb_props = properties(carb, carb_states)
        h_c = carb_props[1:, 2]  # from the first output after t = 0
        plot(t, (f"carbonization_enabled = True: H/C {h_c.min():.1f} to {h_c.max():.1f}", carb_states, carb_props),
             ("default switches, no carbonisation: H/C keeps climbing, unphysical", states, props),
             args.png)
    except ImportError:
        print("matplotlib is not installed: no figure")
    else:
        print(f"figure saved to {args.png}")


if __name__ == "__main__":
    main()
