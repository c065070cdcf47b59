// Start-up of the extension module: two-phase initialisation, the class
// registry, the imported type checks, constants, restore functions and the
// enumerations.
#include "../binding/cls.hpp"  // Python.h first

#include <bit>
#include <cstdint>
#include <cstring>

#include "../binding/cls.hpp"
#include "../binding/numpy.hpp"
#include "../binding/results.hpp"
#include "../physics/constants.hpp"
#include "registry.hpp"

namespace pyrandel {

namespace {

// ID of the interpreter that first created the module, -1 before that; module_create refuses any
// other interpreter.
int64_t first_interpreter = -1;
PyObject* the_module = nullptr;  // strong reference once execution has begun

using bind::fail;
using bind::Ref;

// ------------------------------------------------------------- type imports

struct ImportedType {
    const char* module;
    const char* name;
    // Least size accepted: basicsize plus itemsize, the latter raised to pointer size when
    // non-zero, must reach it.
    Py_ssize_t size;
    // When set, a basicsize above size warns; without it, only smaller types are rejected.
    bool warn_if_larger;
};

const ImportedType imported_types[] = {
    {"builtins", "type", 904, true},
    {"numpy", "dtype", 88, false},  // NumPy 2 shrank the public descriptor from 96 bytes
    {"numpy", "flatiter", 2632, false},
    {"numpy", "broadcast", 560, false},
    {"numpy", "ndarray", 96, false},
    {"numpy", "generic", 16, true},
    {"numpy", "number", 16, true},
    {"numpy", "integer", 16, true},
    {"numpy", "signedinteger", 16, true},
    {"numpy", "unsignedinteger", 16, true},
    {"numpy", "inexact", 16, true},
    {"numpy", "floating", 16, true},
    {"numpy", "complexfloating", 16, true},
    {"numpy", "flexible", 16, true},
    {"numpy", "character", 16, true},
    {"numpy", "ufunc", 232, false},
};

// Checks every listed type before its C layout is relied on: too small raises ValueError, larger
// warns for entries marked warn_if_larger, and a warning turned into an error by the filters fails
// the import. numpy.ndarray is kept in bind::g.ndarray with its own reference, and float64 is
// recorded only when numpy has it as a type.
void import_types() {
    for (const ImportedType& it : imported_types) {
        Ref mod = Ref::steal(PyImport_ImportModule(it.module));
        Ref t = Ref::steal(PyObject_GetAttrString(mod.get(), it.name));
        if (!PyType_Check(t.get()))
            bind::raisef(PyExc_TypeError, "%.200s.%.200s is not a type object", it.module, it.name);
        auto* tp = (PyTypeObject*)t.get();
        Py_ssize_t basic = tp->tp_basicsize;
        Py_ssize_t item = tp->tp_itemsize;
        // A non-zero itemsize under a pointer counts as a pointer: on a 64-bit build, basicsize 16
        // with itemsize 4 counts as 24.
        if (item && item < (Py_ssize_t)sizeof(void*)) item = sizeof(void*);
        if (basic + item < it.size)
            bind::raisef(PyExc_ValueError,
                         "%.200s.%.200s size changed, may indicate binary incompatibility. Expected %zd from C "
                         "header, got %zd from PyObject",
                         it.module, it.name, it.size, basic);
        if (it.warn_if_larger && basic > it.size) {
            if (PyErr_WarnFormat(PyExc_RuntimeWarning, 0,
                                 "%s.%s size changed, may indicate binary incompatibility. Expected %zd from C "
                                 "header, got %zd from PyObject",
                                 it.module, it.name, it.size, basic) < 0)
                fail();
        }
        if (std::strcmp(it.name, "ndarray") == 0) {
            // Drops any ndarray held from an earlier run before taking the new reference.
            Py_XDECREF(bind::g.ndarray);
            bind::g.ndarray = t.release();
        }
    }
    // The scalar type of results that NumPy's functions would give; without it
    // (a stand-in numpy) such results stay Python floats.
    Ref numpy = Ref::steal(PyImport_ImportModule("numpy"));
    PyObject* f64 = PyObject_GetAttrString(numpy.get(), "float64");
    // A missing or non-type float64 is not an error; its exception is cleared.
    if (!f64 || !PyType_Check(f64)) PyErr_Clear();
    else bind::set_float64_type(f64);
    Py_XDECREF(f64);
    bind::capture_numpy(numpy.get());
}

// `from <package-relative or absolute> name`, as the start-up imports do.
Ref import_relative_first(PyObject* globals, const char* name) {
    Ref n = Ref::steal(PyUnicode_FromString(name));
    // Level 1 resolves against the package in globals; only an ImportError falls back to an
    // absolute import, other errors pass on.
    PyObject* m = PyImport_ImportModuleLevelObject(n.get(), globals, nullptr, nullptr, 1);
    if (!m && PyErr_ExceptionMatches(PyExc_ImportError)) {
        PyErr_Clear();
        m = PyImport_ImportModuleLevelObject(n.get(), globals, nullptr, nullptr, 0);
    }
    return Ref::steal(m);
}

// Like import_relative_first, with name in the fromlist; a module without the attribute gives
// ImportError "cannot import name", as a from-import statement does.
Ref import_from(PyObject* globals, const char* module, const char* name) {
    Ref n = Ref::steal(PyUnicode_FromString(module));
    Ref fromlist = Ref::steal(Py_BuildValue("(s)", name));
    PyObject* m = PyImport_ImportModuleLevelObject(n.get(), globals, nullptr, fromlist.get(), 1);
    if (!m && PyErr_ExceptionMatches(PyExc_ImportError)) {
        PyErr_Clear();
        m = PyImport_ImportModuleLevelObject(n.get(), globals, nullptr, fromlist.get(), 0);
    }
    Ref mod = Ref::steal(m);
    PyObject* v = PyObject_GetAttrString(mod.get(), name);
    if (!v) {
        if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
            PyErr_Clear();
            Ref nm = Ref::steal(PyUnicode_FromString(name));
            PyErr_Format(PyExc_ImportError, "cannot import name %S", nm.get());
        }
        fail();
    }
    return Ref(v);
}

// ------------------------------------------------------------- enumerations

struct Member {
    const char* name;
    int value;
};
struct Enumeration {
    const char* name;
    std::initializer_list<Member> members;
};

// Each entry becomes an IntEnum in the module dict, and each member is also bound by its own name
// at module level, so a member name repeated in a later entry would replace the earlier binding.
const Enumeration enumerations[] = {
    {"DIFFUSION_COEFF_METHODS", {{"DIFF_MORPHOLOGY", 0}, {"DIFF_CONSTANT", 1}}},
    {"PAH_GROWTH_MODELS",
     {{"reactive_dimerization", 1},
      {"self_collision", 2},
      {"self_collision_lump", 3},
      {"cross_linking", 4},
      {"irrev_dimerization", 5}}},
    {"SOOT_COALES_TYPES", {{"no_coales", 0}, {"titania", 1}, {"silica", 2}, {"md_derived", 3}, {"ctoh_based", 4}}},
    {"TEMPERATURE_SOLVERS", {{"PROFILE_LENGTH", 0}, {"PROFILE_TIME", 1}, {"ENERGY_EQUATION", 2}, {"ISOTHERMAL", 3}}},
    {"VALIDATION_CASES", {{"no_validation", 0}, {"coagulation", 1}}},
    {"VI", {{"N_agg", 0}, {"N_pri", 1}, {"C_tot", 2}, {"H_tot", 3}}},
    {"boundary_type", {{"inlet", 0}, {"outlet", 1}}},
};

// Builds IntEnum(name, OrderedDict(pairs)), so members keep table order, and stores it under name,
// then reads it back from dict to bind each member; a lookup that finds nothing raises NameError,
// as for an undefined module name.
void create_enumerations(PyObject* dict, PyObject* ordered_dict, PyObject* int_enum) {
    for (const Enumeration& e : enumerations) {
        Ref pairs = Ref::steal(PyList_New(0));
        for (const Member& m : e.members) {
            Ref pair = Ref::steal(Py_BuildValue("(si)", m.name, m.value));
            if (PyList_Append(pairs.get(), pair.get()) < 0) fail();
        }
        Ref od = bind::call(ordered_dict, pairs.get());
        Ref name = Ref::steal(PyUnicode_FromString(e.name));
        Ref args = bind::tuple_of({name.get(), od.get()});
        Ref en = Ref::steal(PyObject_Call(int_enum, args.get(), nullptr));
        if (PyDict_SetItem(dict, name.get(), en.get()) < 0) fail();
        for (const Member& m : e.members) {
            Ref back = Ref::borrow(PyDict_GetItemWithError(dict, name.get()));
            if (!back) {
                if (!PyErr_Occurred()) PyErr_Format(PyExc_NameError, "name '%U' is not defined", name.get());
                fail();
            }
            Ref member = Ref::steal(PyObject_GetAttrString(back.get(), m.name));
            if (PyDict_SetItemString(dict, m.name, member.get()) < 0) fail();
        }
    }
}

// --------------------------------------------------------------- the steps

PyObject* module_create(PyObject* spec, PyModuleDef*) {
    int64_t id = PyInterpreterState_GetID(PyThreadState_Get()->interp);
    if (first_interpreter == -1) {
        // -1 is an error from PyInterpreterState_GetID, whose exception is already set.
        if (id == -1) return nullptr;
        first_interpreter = id;
    } else if (id != first_interpreter) {
        PyErr_SetString(PyExc_ImportError,
                        "Interpreter change detected - this module can only be loaded into one interpreter per "
                        "process.");
        return nullptr;
    }
    // A second creation in the first interpreter returns the module already executed, with a new
    // reference, so one module object serves the process.
    if (the_module) {
        Py_INCREF(the_module);
        return the_module;
    }
    PyObject* name = PyObject_GetAttrString(spec, "name");
    if (!name) return nullptr;
    PyObject* mod = PyModule_NewObject(name);
    Py_DECREF(name);
    if (!mod) return nullptr;
    PyObject* d = PyModule_GetDict(mod);
    // Spec attributes copied into the module's dunders; a missing attribute is skipped, and
    // __path__ is left unset when submodule_search_locations is None, so only packages get one.
    const char* copies[][2] = {{"loader", "__loader__"},
                               {"origin", "__file__"},
                               {"parent", "__package__"},
                               {"submodule_search_locations", "__path__"}};
    for (auto& c : copies) {
        PyObject* v = PyObject_GetAttrString(spec, c[0]);
        if (!v) {
            if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
                PyErr_Clear();
                continue;
            }
            Py_DECREF(mod);
            return nullptr;
        }
        bool skip = std::strcmp(c[1], "__path__") == 0 && v == Py_None;
        int r = skip ? 0 : PyDict_SetItemString(d, c[1], v);
        Py_DECREF(v);
        if (r < 0) {
            Py_DECREF(mod);
            return nullptr;
        }
    }
    return mod;
}

// Used for the sys.modules entry and in messages; the module definition itself is named _pyrandel.
const char* const qualified_module = "pyrandel.lib._pyrandel";

// Before execution begins: a failure here has no traceback entry.
void check_runtime() {
    // Version check: the module is built for 3.11.
    const char* rt = Py_GetVersion();
    // A mismatch only warns. rtv keeps the digits and at most one dot from the start of
    // Py_GetVersion, at most four characters: "3.9.18 ..." gives "3.9", "3.12.1 ..." gives "3.12".
    if (std::strncmp(rt, "3.11", 4) != 0) {
        char rtv[5] = {0};
        for (int i = 0, dots = 0; i < 4 && rt[i]; ++i) {
            if (rt[i] == '.' && ++dots > 1) break;
            if (rt[i] != '.' && (rt[i] < '0' || rt[i] > '9')) break;
            rtv[i] = rt[i];
        }
        if (PyErr_WarnFormat(PyExc_RuntimeWarning, 1,
                             "compiletime version %s of module '%.100s' does not match runtime version %s", "3.11",
                             qualified_module, rtv) < 0)
            fail();
    }
    // Made once and kept across executions.
    if (!bind::g.empty_tuple) bind::g.empty_tuple = bind::check(PyTuple_New(0));
}

void exec_steps(PyObject* module, bool& added_sys_modules) {
    Py_INCREF(module);
    the_module = module;
    PyObject* dict = PyModule_GetDict(module);
    bind::g.module_dict = dict;

    Ref builtins = Ref::steal(PyImport_ImportModule("builtins"));
    if (PyDict_SetItemString(dict, "__builtins__", builtins.get()) < 0) fail();

    if (!bind::intern_all()) fail();

    PyObject* sys_modules = PyImport_GetModuleDict();
    int has = PyDict_Contains(sys_modules, Ref::steal(PyUnicode_FromString(qualified_module)).get());
    if (has < 0) fail();
    // Registered under the qualified name only when absent, so an entry the import machinery
    // already made is left alone.
    if (!has) {
        if (PyDict_SetItemString(sys_modules, qualified_module, module) < 0) fail();
        added_sys_modules = true;
    }

    const char* needed_builtins[] = {"range",       "ValueError", "map",      "super", "TypeError", "ImportError",
                                     "MemoryError", "enumerate",  "Ellipsis", "id",    "IndexError"};
    // Each name must be an attribute of builtins, or the import fails with NameError.
    for (const char* b : needed_builtins) {
        if (!PyObject_HasAttrString(builtins.get(), b)) {
            Ref n = Ref::steal(PyUnicode_FromString(b));
            bind::raisef(PyExc_NameError, "name '%U' is not defined", n.get());
        }
    }

    // Types need numpy.ndarray for their typed fields, which the type import sets.
    for (auto spec_of : registry()) {
        // Each registered class is readied in the module before the type checks and before numpy
        // is bound as np.
        bind::ClassSpec& s = spec_of();
        if (!bind::ready(s, module)) fail();
    }
    import_types();

    Ref np = import_relative_first(dict, "numpy");
    if (PyDict_SetItemString(dict, "np", np.get()) < 0) fail();

    for (auto spec_of : registry())
        if (!bind::publish_restore(spec_of(), module)) fail();

    Ref test = Ref::steal(PyDict_New());
    if (PyDict_SetItemString(dict, "__test__", test.get()) < 0) fail();

    // The enumerations come last, after collections.OrderedDict and enum.IntEnum are imported with
    // the same relative-then-absolute fallback.
    Ref od = import_from(dict, "collections", "OrderedDict");
    Ref ie = import_from(dict, "enum", "IntEnum");
    create_enumerations(dict, od.get(), ie.get());
}

// Executing the same module again is a no-op; executing any other module after the first one
// fails, since the state above is process-wide.
int module_exec(PyObject* module) {
    if (the_module) {
        if (the_module == module) return 0;
        PyErr_SetString(PyExc_RuntimeError,
                        "Module '_pyrandel' has already been imported. Re-initialisation is not supported.");
        return -1;
    }
    bool added = false;
    // check_runtime runs before exec_steps and its failure gets no traceback entry; exec_steps'
    // failures are labelled with the init name.
    if (bind::completes(check_runtime) &&
        bind::completes([&] { exec_steps(module, added); }, "init pyrandel.lib._pyrandel"))
        return 0;
    // On failure the strong reference and the dict pointer are dropped, so a later exec can start
    // afresh.
    if (the_module) {
        Py_CLEAR(the_module);
        bind::g.module_dict = nullptr;
    }
    if (added) {
        // Do not leave a half-filled module behind for the next import.
        PyObject *t, *v, *tb;
        // The pending exception is set aside during the cleanup and restored after, so the import
        // reports the first failure; the entry is removed only if it is still this module.
        PyErr_Fetch(&t, &v, &tb);
        PyObject* sys_modules = PyImport_GetModuleDict();
        if (PyDict_GetItemString(sys_modules, qualified_module) == module &&
            PyDict_DelItemString(sys_modules, qualified_module) < 0)
            PyErr_Clear();
        PyErr_Restore(t, v, tb);
    }
    // An exec slot that returns -1 must leave an exception set, so a generic ImportError is
    // supplied when none is.
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_ImportError, "init pyrandel.lib._pyrandel");
    return -1;
}

// Multi-phase initialisation: Python calls module_create, then module_exec on its result.
PyModuleDef_Slot slots[] = {
    {.slot = Py_mod_create, .value = (void*)module_create},
    {.slot = Py_mod_exec, .value = (void*)module_exec},
    {.slot = 0, .value = nullptr},
};

// m_size 0: the module keeps no per-module state; everything lives in the process-wide statics
// above.
PyModuleDef moduledef = {
    .m_base = PyModuleDef_HEAD_INIT,
    .m_name = "_pyrandel",
    .m_doc = nullptr,
    .m_size = 0,
    .m_methods = nullptr,
    .m_slots = slots,
    .m_traverse = nullptr,
    .m_clear = nullptr,
    .m_free = nullptr,
};

}  // namespace
}  // namespace pyrandel

// Returns the definition only; creation and execution happen through the slots.
PyMODINIT_FUNC PyInit__pyrandel(void) { return PyModuleDef_Init(&pyrandel::moduledef); }
