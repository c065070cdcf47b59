"""Conventions of every class, derived from the class layouts in layouts.py.

A class built later adds rows to layouts.py; these tests then cover it.
"""

import contextlib
import copy
import gc
import math
import pathlib
import pickle
import sys
import tracemalloc

import numpy as np
import pytest

import layouts as L
from layouts import (DICT, DOUBLE, DVEC, HIDDEN, INDEX, INT, IVEC, LAYOUTS, LIST, NDARRAY, OBJECT,
                     REGISTRY, ROW, RO, RW, SIZE, STR, SWITCH, BUFFER, VECTOR, Bound, Calc,
                     fields_of, holds_object, members_of, methods_of, props_of)
from gases import MARCHES_SHORT

NAMES = [r.name for r in REGISTRY]
BUILT = sorted(LAYOUTS)
GOLDEN = pathlib.Path(__file__).resolve().parent / "golden"

pytestmark = pytest.mark.filterwarnings(MARCHES_SHORT)  # the live flame solvers march two steps


def built(mod, name):
    """The class; every class of the table is built, so a missing one fails."""
    return getattr(mod, name)


def rows(kind_filter=None, what=fields_of):
    """(class, row) pairs over the table, for parametrize."""
    out = []
    for name in BUILT:
        for row in what(name):
            if kind_filter is None or kind_filter(row):
                out.append(pytest.param(name, row, id=f"{name}.{row.name}"))
    return out


def method_rows(pred=lambda m: True):
    return [pytest.param(name, m, id=f"{name}.{m.name}")
            for name in BUILT for m in methods_of(name) if pred(m)]


def state_of(obj):
    """The pickle state tuple, whichever reducer form the object takes."""
    r = obj.__reduce__()
    return r[1][2] if len(r) == 2 else r[2]


def sorted_index(name, field):
    return sorted(f.name for f in fields_of(name)).index(field)


def read(obj, name, f):
    """A field's value: through its attribute, or from the pickle state if hidden."""
    if f.access == HIDDEN:
        return state_of(obj)[sorted_index(name, f.name)]
    return getattr(obj, f.name)


def same(a, b, a_self=None, b_self=None, path="state"):
    """Deep equality of two states; bound methods of a_self must be bound to b_self."""
    if isinstance(a, np.ndarray):
        assert isinstance(b, np.ndarray) and type(a) is type(b), path
        assert a.dtype == b.dtype and a.shape == b.shape, path
        assert np.array_equal(a, b, equal_nan=a.dtype.kind in "fc"), path
    elif isinstance(a, float):
        assert type(a) is type(b), path
        assert a == b or (math.isnan(a) and math.isnan(b)), path
    elif isinstance(a, (list, tuple)):
        assert type(a) is type(b) and len(a) == len(b), path
        for i, (x, y) in enumerate(zip(a, b)):
            same(x, y, a_self, b_self, f"{path}[{i}]")
    elif isinstance(a, dict):
        assert type(a) is type(b) and list(a) == list(b), path
        for k in a:
            same(a[k], b[k], a_self, b_self, f"{path}[{k!r}]")
    elif hasattr(a, "__self__") and a_self is not None and a.__self__ is a_self:
        assert b.__self__ is b_self and b.__name__ == a.__name__, path
    elif a is None or isinstance(a, (bool, int, str)):
        assert type(a) is type(b) and a == b, path
    else:
        assert type(a) is type(b), path


def same_state(a, b):
    same(state_of(a), state_of(b), a, b)


# ---------------------------------------------------------------- registry

def test_every_class_in_the_module_has_layout_rows(mod):
    present = [n for n in NAMES if hasattr(mod, n)]
    assert present, "no class of the registry is published"
    assert [n for n in present if n not in LAYOUTS] == []


def test_registry_rows_are_consistent():
    assert len(REGISTRY) == len(set(NAMES)) == 26
    assert set(LAYOUTS) <= set(NAMES)
    for row in REGISTRY:
        if row.base is not None:
            base = ROW[row.base]
            assert NAMES.index(base.name) < NAMES.index(row.name)
            # a derived table starts with the base's entries
            assert row.vtable == 0 or row.vtable >= base.vtable
    assert sum(r.vtable > 0 for r in REGISTRY) == 15
    for name, lay in LAYOUTS.items():
        assert lay.name == name and lay.base == ROW[name].base


@pytest.mark.parametrize("name", NAMES)
def test_registry_row_matches_the_class(mod, name):
    cls = built(mod, name)
    row = ROW[name]
    assert cls.__doc__ == row.doc
    assert cls.__module__ + "." + cls.__qualname__ == L.MODULE + "." + name
    assert cls.__bases__ == ((getattr(mod, row.base),) if row.base else (object,))
    assert ("__pyx_vtable__" in cls.__dict__) == (row.vtable > 0)
    assert callable(cls.__new__(cls)) == row.is_callable


# ------------------------------------------------------------ the table itself

@pytest.mark.parametrize("name", BUILT)
def test_class_attributes_are_exactly_the_table(mod, name):
    cls = built(mod, name)
    public = {f.name for f in fields_of(name) if f.access != HIDDEN}
    hidden = {f.name for f in fields_of(name) if f.access == HIDDEN}
    props = {p.name for p in props_of(name)}
    methods = {m.name for m in methods_of(name)}
    assert not (public & props) and not (public & methods) and not (props & methods)
    members = set(members_of(name))
    seen = {k for k in dir(cls) if not (k.startswith("__") and k.endswith("__"))}
    assert seen == public | props | methods | members
    assert not hidden & seen
    for m in methods_of(name):
        assert callable(getattr(cls, m.name))


# ----------------------------------------------------------- fresh instances

def _check_default(obj, name, f):
    value = read(obj, name, f)
    want = f.default
    if want is L.SKIP:
        return
    if isinstance(want, Bound):
        assert value == getattr(obj, want.name) and value.__self__ is obj, f.name
    elif isinstance(want, Calc):
        assert type(value) is float and value == want.fn(), f.name
    elif isinstance(want, float):
        assert type(value) is float and value == want, f.name
    elif isinstance(want, bool):
        assert value is want, f.name
    else:
        assert type(value) is type(want) and value == want, f.name


@pytest.mark.parametrize("name", BUILT)
def test_fresh_instance_has_the_table_defaults(mod, name):
    built(mod, name)
    obj = LAYOUTS[name].fresh(mod)
    for f in fields_of(name):
        _check_default(obj, name, f)


ZERO = {DOUBLE: 0.0, INT: 0, INDEX: 0, SWITCH: False, DVEC: [], IVEC: []}


@pytest.mark.parametrize("name", BUILT)
def test_allocation_zeroes_every_field(mod, name):
    cls = built(mod, name)
    obj = cls.__new__(cls)
    for f in fields_of(name):
        value = read(obj, name, f)
        if holds_object(f.kind):
            assert value is None, f.name
        else:
            want = ZERO[f.kind]
            assert type(value) is type(want) and value == want, f.name


# ---------------------------------------------------- conversions and deletion

class Real:
    def __float__(self):
        return 2.5


class Numbers:
    """An iterable that is neither a list nor a sequence."""

    def __iter__(self):
        return iter([1, 2])


class Integral:
    def __index__(self):
        return 6


# kind -> [(assigned, read back)]; a type instead of a value: refused with it
CONVERSIONS = {
    DOUBLE: [(3, 3.0), (np.float32(0.5), 0.5), (True, 1.0), (Real(), 2.5), (-1e308, -1e308),
             ("1.0", TypeError), (None, TypeError), ([1.0], TypeError)],
    INT: [(7.9, 7), (-7.9, -7), (np.int64(-3), -3), (Integral(), 6), (True, 1),
          (2 ** 31, OverflowError), ("1", TypeError), (None, TypeError)],
    INDEX: [(2 ** 40, 2 ** 40), (Integral(), 6), (-1, -1), (1.0, TypeError), ("1", TypeError)],
    SWITCH: [(0, False), ([], False), ([0], True), ("x", True), (np.float64(0.0), False), (None, False)],
    DVEC: [((10, 16.5), [10.0, 16.5]), (np.arange(3.0), [0.0, 1.0, 2.0]), ([], []),
           (Numbers(), [1.0, 2.0]), ([1.0, "x"], TypeError), (5, TypeError)],
    IVEC: [([5, 7.9], [5, 7]), ((), []), (range(3), [0, 1, 2]), ([1, "x"], TypeError), (None, TypeError)],
    NDARRAY: [(np.zeros(2), "same"), (None, None), ([1.0], TypeError), ((1.0,), TypeError)],
    LIST: [(["a"], "same"), (None, None), (("a",), TypeError), (type("Sub", (list,), {})(), TypeError)],
    DICT: [({"a": 1}, "same"), (None, None), ([("a", 1)], TypeError)],
    OBJECT: [(object(), "same"), (None, None), (len, "same")],
}


def _cases(access):
    out = []
    for name in BUILT:
        for f in fields_of(name):
            if f.access == access and f.kind in CONVERSIONS:
                for i, (value, want) in enumerate(CONVERSIONS[f.kind]):
                    out.append(pytest.param(name, f, value, want, id=f"{name}.{f.name}-{i}"))
    return out


@pytest.mark.parametrize("name,f,value,want", _cases(RW))
def test_writable_field_converts_or_refuses(mod, name, f, value, want):
    built(mod, name)
    obj = LAYOUTS[name].fresh(mod)
    before = copy.copy(getattr(obj, f.name)) if f.kind in (DVEC, IVEC) else getattr(obj, f.name)
    if isinstance(want, type):
        with pytest.raises(want):
            setattr(obj, f.name, value)
        after = getattr(obj, f.name)
        assert after is before or after == before  # left unchanged
        return
    setattr(obj, f.name, value)
    got = getattr(obj, f.name)
    if isinstance(want, str):
        assert got is value
    elif want is None:
        assert got is None
    else:
        assert type(got) is type(want) and got == want
        if f.kind in (DVEC, IVEC):
            assert getattr(obj, f.name) is not got  # a new list on every read


def test_exact_container_texts(mod):
    for name in BUILT:
        built(mod, name)
        obj = LAYOUTS[name].fresh(mod)
        for f in fields_of(name):
            if f.access == RW and f.kind in (LIST, DICT):
                with pytest.raises(TypeError, match=r"^Expected %s, got tuple$" % f.kind):
                    setattr(obj, f.name, ())


@pytest.mark.parametrize("name,f", rows(lambda f: f.access == RW))
def test_deleting_a_writable_field(mod, name, f):
    built(mod, name)
    obj = LAYOUTS[name].fresh(mod)
    if holds_object(f.kind):
        if not f.kind.startswith("typed:"):  # a class-typed field keeps what it holds
            setattr(obj, f.name, CONVERSIONS.get(f.kind, CONVERSIONS[OBJECT])[0][0])
        delattr(obj, f.name)
        assert getattr(obj, f.name) is None
    else:
        before = getattr(obj, f.name)
        with pytest.raises(NotImplementedError, match=r"^__del__$"):
            delattr(obj, f.name)
        assert getattr(obj, f.name) == before


@pytest.mark.parametrize("name,f", rows(lambda f: f.access == RO))
def test_read_only_field_can_be_neither_set_nor_deleted(mod, name, f):
    built(mod, name)
    obj = LAYOUTS[name].fresh(mod)
    before = getattr(obj, f.name)
    value = CONVERSIONS.get(f.kind, CONVERSIONS[OBJECT])[0][0]
    with pytest.raises(AttributeError, match="not writable"):
        setattr(obj, f.name, value)
    with pytest.raises(AttributeError, match="not writable"):
        delattr(obj, f.name)
    after = getattr(obj, f.name)
    assert after is before or after == before


@pytest.mark.parametrize("name,f", rows(lambda f: f.access == HIDDEN))
def test_hidden_field_has_no_attribute(mod, name, f):
    built(mod, name)
    obj = LAYOUTS[name].fresh(mod)
    for action in (lambda: getattr(obj, f.name), lambda: setattr(obj, f.name, 1),
                   lambda: delattr(obj, f.name)):
        with pytest.raises(AttributeError):
            action()


@pytest.mark.parametrize("name,p", rows(what=props_of))
def test_property_access_and_deletion(mod, name, p):
    built(mod, name)
    obj = LAYOUTS[name].fresh(mod)
    if p.access == RO:
        with pytest.raises(AttributeError):
            setattr(obj, p.name, 1.0)
        with pytest.raises(AttributeError):
            delattr(obj, p.name)
        return
    with pytest.raises(NotImplementedError, match=r"^__del__$"):
        delattr(obj, p.name)
    if p.kind in (DVEC, IVEC):
        setattr(obj, p.name, (3, 4.0))
        first, second = getattr(obj, p.name), getattr(obj, p.name)
        assert first == second == [3, 4] and first is not second
        assert all(type(v) is (int if p.kind == IVEC else float) for v in first)
        with pytest.raises((TypeError, ValueError)):
            setattr(obj, p.name, [1, "x"])
        assert getattr(obj, p.name) == first
    elif p.kind == STR:
        assert isinstance(getattr(obj, p.name), str)
        with pytest.raises(ValueError):
            setattr(obj, p.name, "no such name")


# --------------------------------------------------- the collector and cycles

class Holder:
    def __init__(self):
        self.ref = None


class Ring(np.ndarray):
    """An array that can hold a reference (ndarrays themselves cannot)."""


def _closing_value(mod, kind, obj):
    """(value for the field, weakly referenceable object on the cycle)."""
    holder = Holder()
    holder.ref = obj
    if kind == NDARRAY:
        ring = np.zeros(1).view(Ring)
        ring.ref = obj
        return ring, ring
    if kind == LIST:
        return [holder], holder
    if kind == DICT:
        return {"k": holder}, holder
    if kind.startswith("typed:"):
        sub = type("Cyclic", (getattr(mod, kind[6:]),), {})
        other = sub.__new__(sub)
        other.ref = obj
        return other, other
    return holder, holder


@pytest.mark.parametrize("name,f", rows(lambda f: holds_object(f.kind)))
def test_collector_reclaims_a_cycle_through_each_object_field(mod, name, f):
    import weakref

    cls = built(mod, name)
    obj = cls.__new__(cls)  # no instance dictionary: only the field can close the cycle
    value, probe = _closing_value(mod, f.kind, obj)
    state = list(state_of(obj))
    state[sorted_index(name, f.name)] = value
    obj.__setstate__(tuple(state))  # read-only and hidden fields too
    assert read(obj, name, f) is value
    gone = weakref.ref(probe)
    del obj, value, probe, state
    gc.collect()
    assert gone() is None


@pytest.mark.parametrize("name,member", [pytest.param(n, m, id=f"{n}.{m}") for n in BUILT for m in members_of(n)])
def test_collector_reclaims_a_cycle_through_each_member(mod, name, member):
    import weakref

    cls = built(mod, name)
    obj = cls.__new__(cls)
    holder = Holder()
    holder.ref = obj
    setattr(obj, member, holder)
    assert getattr(obj, member) is holder
    gone = weakref.ref(holder)
    del obj, holder
    gc.collect()
    assert gone() is None


@pytest.mark.parametrize("name", BUILT)
def test_collector_visits_object_fields_in_declaration_order(mod, name):
    cls = built(mod, name)
    obj = cls.__new__(cls)
    marks = {}
    state = list(state_of(obj))
    objects = [f for f in fields_of(name) if holds_object(f.kind)]
    for f in objects:
        value = _closing_value(mod, f.kind, None)[0]
        marks[id(value)] = f.name
        state[sorted_index(name, f.name)] = value
    obj.__setstate__(tuple(state))
    visited = [marks[id(r)] for r in gc.get_referents(obj) if id(r) in marks]
    assert visited == [f.name for f in objects]


# -------------------------------------------------------------- round trips

def _instances(mod, name):
    lay = LAYOUTS[name]
    cls = getattr(mod, name)
    sub = type("Sub" + name, (cls,), {})
    globals()[sub.__name__] = sub  # found by pickle
    extended = lay.configured(mod)
    twin = sub.__new__(sub)
    twin.__setstate__(state_of(extended) + ({"tag": [1, 2]},))
    return [("fresh", lay.fresh(mod)), ("configured", extended), ("subclass", twin),
            ("allocated", cls.__new__(cls))]


@pytest.mark.parametrize("protocol", [0, 2, 5])
@pytest.mark.parametrize("name", BUILT)
def test_pickle_round_trip(mod, name, protocol):
    built(mod, name)
    for label, obj in _instances(mod, name):
        back = pickle.loads(pickle.dumps(obj, protocol))
        assert type(back) is type(obj), label
        same_state(obj, back)


@pytest.mark.parametrize("name", BUILT)
def test_deepcopy_round_trip(mod, name):
    built(mod, name)
    for label, obj in _instances(mod, name):
        holder = Holder()
        holder.ref = obj
        graph = [obj, holder, obj]  # shared references and an outside object
        back = copy.deepcopy(graph)
        assert back[0] is back[2] and back[1].ref is back[0] and back[0] is not obj, label
        same_state(obj, back[0])


@pytest.mark.parametrize("variant", ["fresh", "configured"])
@pytest.mark.parametrize("name", BUILT)
def test_golden_pickles_still_load(mod, name, variant):
    built(mod, name)
    path = GOLDEN / f"{name}-{variant}.pickle"
    assert path.exists(), f"run: python tests/make_golden.py {name}"
    lay = LAYOUTS[name]
    loaded = pickle.loads(path.read_bytes())
    assert type(loaded) is getattr(mod, name)
    same_state(getattr(lay, variant)(mod), loaded)


# ------------------------------------------------------------------ methods

def _good_args(m):
    if m.args is not None:
        return None
    return tuple({INT: 0, SIZE: 0, DOUBLE: 1.0}.get(k) for _, k in m.params)


@pytest.mark.parametrize("name,m", method_rows())
def test_method_argument_handling(mod, name, m):
    built(mod, name)
    obj = LAYOUTS[name].fresh(mod)
    bound = getattr(obj, m.name)
    n = len(m.params)
    with pytest.raises(TypeError):
        bound(*([None] * (n + 1)))
    if n == 1:
        with pytest.raises(TypeError, match="takes no keyword arguments"):
            bound(**{m.params[0][0]: 0})
    if n >= 2:
        with pytest.raises(TypeError, match=r"^%s\(\) takes exactly %d positional arguments \(%d given\)$"
                           % (m.name, n, n + 1)):
            bound(*([0] * (n + 1)))
        with pytest.raises(TypeError, match=r"^%s\(\) got an unexpected keyword argument 'no_such'$"
                           % m.name):
            bound(*([0] * n), no_such=1)
        with pytest.raises(TypeError, match=r"^%s\(\) got multiple values for keyword argument '%s'$"
                           % (m.name, m.params[0][0])):
            bound(0, *([0] * (n - 1)), **{m.params[0][0]: 0})


WRONG = {
    DOUBLE: ("x", TypeError, None),
    INT: ("x", TypeError, r"^an integer is required$"),
    SIZE: (-1, OverflowError, r"^can't convert negative value to size_t$"),
    NDARRAY: ([1.0], TypeError,
              r"^Argument '%s' has incorrect type \(expected numpy.ndarray, got list\)$"),
    DICT: ([], TypeError, r"^Expected dict, got list$"),
    BUFFER: ("xx", TypeError, None),
    VECTOR: (1.5, TypeError, None),
}


def _param_cases():
    out = []
    for name in BUILT:
        for m in methods_of(name):
            for i, (p, kind) in enumerate(m.params):
                if kind in WRONG:
                    out.append(pytest.param(name, m, i, id=f"{name}.{m.name}.{p}"))
    return out


@pytest.mark.parametrize("name,m,i", _param_cases())
def test_parameter_kind_refuses_a_wrong_value(mod, name, m, i):
    built(mod, name)
    obj = LAYOUTS[name].fresh(mod)
    args = list(m.args(obj) if m.args else _good_args(m))
    value, exc, text = WRONG[m.params[i][1]]
    args[i] = value
    if text and "%s" in text:
        text = text % m.params[i][0]
    with pytest.raises(exc, match=text):
        getattr(obj, m.name)(*args)


def _call(obj, m):
    return getattr(obj, m.name)(*(m.args(obj) if m.args else _good_args(m)))


RESULT_TYPES = {L.REAL: (float, np.floating), L.NONE: type(None), L.ARRAY: np.ndarray,
                L.LISTR: list, L.ANY: object}


@pytest.mark.parametrize("name,m", method_rows())
def test_method_runs_on_a_live_instance(mod, name, m, capsys):
    built(mod, name)
    obj = LAYOUTS[name].live(mod, m.ctx)
    if m.raises:
        with pytest.raises(m.raises):
            _call(obj, m)
        return
    result = _call(obj, m)
    assert isinstance(result, RESULT_TYPES[m.result])
    if m.params and len(m.params) >= 2:  # by the names of the signature too
        fresh = LAYOUTS[name].live(mod, m.ctx)
        args = m.args(fresh) if m.args else _good_args(m)
        by_name = getattr(fresh, m.name)(**dict(zip(m.param_names, args)))
        same(result, by_name)


# ------------------------------------------------------------------ no leaks

def _exercise(mod, name, obj, methods, hook=None):
    for m in methods:
        try:
            _call(obj, m)
        except Exception:
            pass
        if hook:
            hook(m)
        try:  # an error path: wrong argument count
            getattr(obj, m.name)(*([None] * (len(m.params) + 1)))
        except TypeError:
            pass
    for f in fields_of(name):
        if f.access == HIDDEN:
            continue
        value = getattr(obj, f.name)
        if f.access == RW:
            setattr(obj, f.name, value)
    restored = pickle.loads(pickle.dumps(obj, 5))
    copy.deepcopy(restored)


# A leak of one block per round grows a window of WINDOW rounds by WINDOW blocks, give or take the
# blocks a window keeps by chance and the next one frees: two windows in a row pass when they grew
# by less than that together (the limits are per window).
WINDOW, WINDOWS = 30, 20
LIMITS = (WINDOW // 2, WINDOW // 2, WINDOW * 512)


def _settled(growth):
    return len(growth) >= 2 and all(a + b < 2 * lim for a, b, lim in zip(growth[-2], growth[-1], LIMITS))


def _growth(mod, name, hook=None):
    """Growth of (allocated blocks, tracked objects, traced bytes) over windows of rounds that call
    every method (and `hook(m)` after each), read and write every field and pickle the instance,
    until two windows in a row have settled or WINDOWS windows have run."""
    lay = LAYOUTS[name]
    by_ctx = {}
    for m in methods_of(name):
        by_ctx.setdefault(m.ctx, []).append(m)
    with contextlib.redirect_stdout(L.Sink()):
        live = {ctx: lay.live(mod, ctx) for ctx in by_ctx}

        def rounds(n):
            for _ in range(n):
                for ctx, methods in by_ctx.items():
                    _exercise(mod, name, live[ctx], methods, hook)
                gc.collect()  # the same point of every round: free lists alike

        def footprint():
            return (sys.getallocatedblocks(), len(gc.get_objects()),
                    tracemalloc.get_traced_memory()[0])

        # What exists now (the test session's whole heap) leaves the collections and the object
        # count: a round's collection then walks only what the rounds made.
        gc.freeze()
        # Caches and free lists fill for a while (unpickling keeps warming the
        # interpreter's allocator for a few hundred round trips, a tail that
        # shrinks window by window); a leak grows in every window.
        try:
            rounds(10)
            tracemalloc.start()
            rounds(2)
            growth = []
            for _ in range(WINDOWS):
                before = footprint()
                rounds(WINDOW)
                growth.append(tuple(b - a for a, b in zip(before, footprint())))
                if _settled(growth):
                    break
        finally:
            tracemalloc.stop()
            gc.unfreeze()
    return growth


@pytest.mark.parametrize("name", BUILT)
def test_methods_fields_and_pickling_leak_nothing(mod, name):
    built(mod, name)
    growth = _growth(mod, name)
    assert _settled(growth), growth


def _leak_once_per_round(kind):
    """A hook that leaks one block at the first method of each round: a float kept alive (an
    untracked object), an empty list (a tracked one) or a raw block of 16 bytes from the
    interpreter's allocator."""
    import array
    import ctypes

    keep, raw = [], array.array("Q", bytes(8 * 4096))  # both filled in place, never resized
    keep.extend([None] * 4096)
    malloc = ctypes.pythonapi.PyMem_Malloc
    malloc.restype, malloc.argtypes = ctypes.c_void_p, [ctypes.c_size_t]
    count, first = [0], [None]

    def hook(m):
        if first[0] is None:
            first[0] = m.name
        if m.name != first[0]:
            return
        if kind == "object":
            keep[count[0]] = float(count[0]) + 0.5
        elif kind == "tracked":
            keep[count[0]] = []
        else:
            raw[count[0]] = malloc(16)
        count[0] += 1

    def release():
        free = ctypes.pythonapi.PyMem_Free
        free.argtypes = [ctypes.c_void_p]
        for p in raw[:count[0]] if kind == "raw" else ():
            free(p)

    return hook, release


@pytest.mark.parametrize("kind", ["object", "tracked", "raw"])
def test_the_no_leak_loop_sees_one_leaked_block_per_round(mod, kind):
    """The loop above fails on a single block leaked by one call per round."""
    hook, release = _leak_once_per_round(kind)
    try:
        growth = _growth(mod, "CSootWrapper", hook)
    finally:
        release()
    assert len(growth) == WINDOWS and not any(_settled(growth[:k]) for k in range(2, WINDOWS + 1)), growth
    if kind == "tracked":
        assert all(w[1] >= WINDOW for w in growth), growth


# ---------------------------------------------------------- hostile calls

@pytest.mark.parametrize("seed", [20240611])
def test_hostile_calls_end_in_exceptions_never_a_crash(mod, tmp_path, seed):
    import os
    import subprocess

    pkg_root = pathlib.Path(mod.__file__).resolve().parents[2]
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(pkg_root)] + [p for p in sys.path if p]))
    log = tmp_path / "sweep.log"
    script = pathlib.Path(__file__).resolve().parent / "hostile.py"
    proc = subprocess.run([sys.executable, "-W", "ignore", "-X", "faulthandler", str(script),
                           str(seed), "3000", str(log)],
                          env=env, capture_output=True, text=True, timeout=300)
    lines = log.read_text().splitlines() if log.exists() else []
    start = max((i for i, line in enumerate(lines) if not line.startswith("  ")), default=0)
    trial = "\n".join(lines[start:])
    assert proc.returncode == 0, f"exit status {proc.returncode}; last trial:\n{trial}\n{proc.stderr[-3000:]}"
    assert proc.stdout.strip() == "DONE" and lines[-1] == "DONE"
