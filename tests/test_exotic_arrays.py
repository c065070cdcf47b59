"""Float64 arrays whose doubles are not aligned, in every role a class meets them.

np.frombuffer at an odd offset gives a legal, writable float64 array whose
elements sit off their alignment. Given as a field (read or written, the
result arrays among them), a state entry or a buffer argument of any method
that runs on a live instance (layouts.py), it must give the bits an aligned
array gives and take the same writes. The sanitizer step of .ci/run runs this
file against a build with -fsanitize=address,undefined.
"""

import contextlib

import numpy as np
import pytest

import layouts as L
from gases import MARCHES_SHORT
from layouts import LAYOUTS, NDARRAY, OBJECT, RW, fields_of, methods_of

BUILT = sorted(LAYOUTS)

pytestmark = pytest.mark.filterwarnings(MARCHES_SHORT)  # the flame solvers march a few steps


def unaligned(a):
    """A copy of a float64 array whose doubles lie one byte off their alignment."""
    u = np.frombuffer(bytearray(a.nbytes + 1), dtype=np.float64, offset=1, count=a.size).reshape(a.shape)
    u[...] = a
    assert not u.flags.aligned and u.flags.writeable
    return u


def aligned(a):
    c = np.array(a)
    assert c.flags.aligned
    return c


def swappable(v):
    return type(v) is np.ndarray and v.dtype == np.float64 and v.ndim in (1, 2)


def arrays_of(obj, copy, seen):
    """Every float64 array a writable field of obj (or of a module object it holds) holds, replaced
    by copy(array); the (object, field) pairs in the order met."""
    if id(obj) in seen or type(obj).__name__ not in LAYOUTS:
        return []
    seen.add(id(obj))
    out = []
    for f in fields_of(type(obj).__name__):
        if f.access != RW:
            continue
        v = getattr(obj, f.name)
        if f.kind in (NDARRAY, OBJECT) and swappable(v):
            setattr(obj, f.name, copy(v))
            out.append((obj, f.name))
        else:
            out += arrays_of(v, copy, seen)
    return out


def bits(x):
    """What a result or an array holds, to the last bit."""
    if isinstance(x, np.ndarray):
        return (str(x.dtype), x.shape, x.tobytes() if x.dtype.kind != "O" else repr(x))
    if isinstance(x, (float, np.floating)):
        return float(x).hex()
    if isinstance(x, (list, tuple)):
        return [bits(v) for v in x]
    return type(x).__name__


def run(mod, name, m, copy):
    obj = LAYOUTS[name].live(mod, m.ctx)
    fields = arrays_of(obj, copy, set())
    args = list(m.args(obj)) if m.args else [{L.INT: 0, L.SIZE: 0}.get(k, 1.0) for _, k in m.params]
    args = [copy(a) if swappable(a) else a for a in args]
    with contextlib.redirect_stdout(L.Sink()):
        try:
            result = bits(getattr(obj, m.name)(*args))
        except Exception as e:  # the same exception on both
            result = (type(e).__name__, str(e))
    return fields, result, [bits(a) for a in args], [bits(getattr(o, f)) for o, f in fields]


def cases():
    out = []
    for name in BUILT:
        for m in methods_of(name):
            if not m.raises:
                out.append(pytest.param(name, m, id=f"{name}.{m.name}"))
    return out


@pytest.mark.parametrize("name,m", cases())
def test_unaligned_arrays_give_the_bits_of_aligned_ones(mod, name, m):
    fields, *want = run(mod, name, m, aligned)
    got_fields, *got = run(mod, name, m, unaligned)
    assert fields, "no float64 array in any role"
    assert [f for _, f in got_fields] == [f for _, f in fields]
    assert got == want
