/*
 * CTempFlameSolverOpt keeps every grid-sized quantity in NumPy arrays and marches soot values with
 * upwind rows. init_impl reads the grid array, derives the spacings and cell widths, takes the
 * flame profiles, and seeds the arrays and end values from the particle model's floors. solve_impl
 * interpolates every species row into X, calls init_u for gas plus thermophoretic velocity, then
 * runs grid_step n_time_steps times with UpwindRows as its interior policy. solve_TDMA is reached
 * through the vtable and returns a new array.
 */
#include "tempflameopt.hpp"

#include "gridmarch.hpp"

namespace pyrandel {

using bind::Name;
using bind::Ref;
using namespace flame;
using C = CTempFlameSolverOpt;

BIND_TYPE_OBJECT(CTempFlameSolverOpt)

std::string C::error_hint(const C& s, PyObject* type, std::string_view) { return no_particle_model_hint(s.soot, type); }

// -------------------------------------------------------------- constructor

void C::init_impl(PyObject* soot_gas_, PyObject* flame_, PyObject* grid, PyObject* soot_) {
    march_log.start();
    soot_gas.set(soot_gas_);
    flame.set(flame_);
    soot.set(soot_);
    // The grid array itself becomes z, and its first dimension sets n_points.
    z = Ref::borrow(grid);
    {
        Ref shape = bind::getattr(Ref::borrow(grid).get(), n_shape);
        Ref len = Ref::steal(PySequence_GetItem(shape.get(), 0));
        n_points = bind::as_int(len.get());
    }
    const Py_ssize_t n = n_points;
    // The spacing of the first point is the one to its right: two points at least.
    if (n < 2) bind::raisef(PyExc_ValueError, "the grid needs at least two points (got %zd)", n);
    {
        Ref d = array_spacing(dz, z, n, "dz");
        // Cell widths: half the spacings on either side; the ends take their own spacing.
        dz_m = bind::zeros(n);
        Ref m = dz_m.hold();
        put(m.get(), 0, bind::item(d.get(), 0), "dz_m");
        for (Py_ssize_t j = 1; j < n - 1; ++j)
            put(m.get(), j, (bind::item(d.get(), j) + bind::item(d.get(), j + 1)) / 2.0, "dz_m");
        put(m.get(), n - 1, bind::item(d.get(), n - 1), "dz_m");
    }
    dt = 1e-5;
    n_time_steps = 9000;
    {
        Ref ns = bind::getattr(soot_gas.hold().get(), n_n_species);
        n_species = bind::as_int(ns.get());
    }
    P = constants.P_atm_const;
    {
        Ref fl = flame.hold(), zz = z.hold();
        // The flame's profiles are taken once, at the points of z.
        flame_profiles(this, zz.get(), fl.get());
    }
    X = species_by_point_zeros(n_species, n_points);
    w_scrub = species_by_point_zeros(n_species, n_points);
    upper = bind::zeros(n - 1);
    diag = bind::zeros(n);
    lower = bind::zeros(n - 1);
    for (auto m : Fields<C>::B) this->*m = bind::zeros(n);
    // The particle model is reached through the soot wrapper each time it is needed.
    auto model = [this] { return particle_model(this); };
    floors_into_arrays(this, n, model);
    floors_into_inflow(this, model, {Fields<C>::left, Fields<C>::right});
    // The default relaxation factor is 0.8, and k_th starts at 0.
    under = 0.8;
    mdot_left = 0.0;
    mdot_right = 0.0;
    boundary_type_right = 0;
    k_th = 0.0;
}

// ---------------------------------------------------------------- velocity

void C::init_u_impl() {
    const Py_ssize_t n = n_points;
    // The gas velocity comes from the flame's velocity profile, interpolated at z.
    u_gas = interp_profile(z.hold().get(), flame.hold().get(), n_velocity);
    u_th = bind::zeros(n);
    u = bind::zeros(n);
    // Floating-point conditions raised while computing drifts and velocities are reported once, at
    // the end.
    FpWatch fp;
    Ref th = face_drifts<NumpyDiv>(this, dz, n);
    Ref ug = u_gas.hold(), uu = u.hold();
    // The total velocity is the gas velocity plus the face drift at each point.
    for (Py_ssize_t i = 0; i < n; ++i) put(uu.get(), i, bind::item(ug.get(), i) + bind::item(th.get(), i), "u");
    fp.report();
}

// ---------------------------------------------------------------- marching

namespace {

// The interior policy of grid_step: D and the sources in vectors sized once per
// solve, the time step read once per solve, upwind rows, the solves read as
// buffers and not watched.
struct UpwindRows {
    std::vector<double> src[4], D;
    double dt_;
    static constexpr bool watch_solves = false;
    static void begin(C*, Py_ssize_t) {}
    // D is stored per point with a bounds-checked write.
    void keep_D(C*, Py_ssize_t j, double d) { bind::at(D, j) = d; }
    double dt(C*) const { return dt_; }
    void row(C* s, Py_ssize_t i, double dt) {
        using Fd = Fields<C>;
        const double rho_i = elem(s->rho, i);
        // Each row uses the spacings on both sides of point i, dz[i] and dz[i + 1].
        const Row r = interior_row<NumpyDiv, true>(rho_i, elem(s->u, i), elem(s->dz, i), elem(s->dz, i + 1),
                                                   bind::at(D, i), dt);
        put(s->lower.hold().get(), i - 1, r.lower, "lower");
        put(s->diag.hold().get(), i, r.diag, "diag");
        put(s->upper.hold().get(), i, r.upper, "upper");
        for (int v = 0; v < 4; ++v) {
            // The right side is rho/dt times the old value plus rho times the source. For rho =
            // 0.5, dt = 1e-5, V = 2 and a zero source, b = 100000. NumpyDiv gives NumPy's result
            // at dt = 0 instead of raising.
            const double b = NumpyDiv::div(rho_i, dt) * elem(s->*Fd::Vn[v], i) + rho_i * bind::at(src[v], i);
            put((s->*Fd::B[v]).hold().get(), i, b, Fd::B_names[v]);
        }
    }
    static void read(const bind::Array& f, std::vector<double>& out) { out = buffer_values(f.get()); }
};

}  // namespace

void C::solve_impl() {
    for (Py_ssize_t i = 0; i < n_species; ++i) {
        Ref row = interp_species(z.hold().get(), flame.hold().get(), i);
        Ref x = X.hold();
        // X is a writable field, so it is re-held and checked to be float64 before each row is
        // written.
        require_float64(x.get(), "X");
        set_row(x.get(), i, row.get());
    }
    const Py_ssize_t n = n_points;
    points_within(T, n);
    UpwindRows in;
    // n_points is writable; clamping at zero turns a negative count into empty vectors.
    in.D.resize((size_t)std::max<Py_ssize_t>(n, 0));
    for (auto& s : in.src) s.assign(in.D.size(), 0.0);
    // init_u runs after X is filled, and dt is read once after it; a dt changed mid-march is not
    // used.
    init_u();
    in.dt_ = dt;
    const int steps = n_time_steps;
    Ref scratch;
    {
        StepCount count(march_log, in.dt_);
        for (long k = 0; k < steps; ++k, count.made = k) grid_step(this, k, scratch, in);
    }
    check_march(march_log, in.dt_, steps, quiet_values(z.get()), quiet_values(u_gas.get()));
}

void C::update_w_scrub_impl() {
    w_scrub_columns(
        this, [this](Py_ssize_t i) { return elem(T, i); }, [this] { return particle_model(this); },
        [](Ref m) {
            // A None particle model raises an error that names w_scrub.
            if (m.get() == Py_None) none_has_no("w_scrub");
            return reinterpret_cast<CSootModelBase*>(m.get())->w_scrub.hold();
        },
        [this] { return w_scrub.hold(); });
}

// Thomas algorithm on the caller's buffers (left unchanged); a new array.
Ref C::solve_TDMA_impl(PyObject* a, PyObject* b, PyObject* c, PyObject* d) {
    std::vector<double> va = buffer_values(a), vb = buffer_values(b), vc = buffer_values(c), vd = buffer_values(d);
    const size_t n = vd.size();
    // The inputs are copied, so the caller's buffers are left unchanged.
    std::vector<double> x = thomas_checked<NumpyDiv>(va, vb, vc, vd, buffer_oob);
    // The result is trimmed to d's length, or padded with zeros up to it.
    x.resize(n);
    return array_of(x);
}

// ------------------------------------------------------------------ tables

const CTempFlameSolverOptVTable C::vtable = {.solve_TDMA = bind::entry<&C::solve_TDMA_impl, "solve_TDMA">()};

namespace {

using Self = C;
const bind::Field fields[] = {CTFSO_FIELDS(BIND_ROW)};
BIND_METHOD_TABLES(CTFSO_METHODS)

PyGetSetDef props[] = {
    bind::prop<&C::get_grid, "grid">(),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

bind::ClassSpec& C::spec() {
    // Built once and shared; it also registers the vtable that carries solve_TDMA.
    static bind::ClassSpec s = bind::define<C>({.fields = fields,
                                                .methods = methods,
                                                .bodies = bodies,
                                                .props = props,
                                                .init = bind::Init<&C::init_impl, "soot_gas, flame, grid, soot">::init,
                                                .vtable = &vtable,
                                                .vtable_size = sizeof vtable,
                                                .checksums = {0xcc606a9, 0xca0cfd7, 0xdc18d33}});
    return s;
}

}  // namespace pyrandel
