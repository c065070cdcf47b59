// Internal method tables: entries made from member functions or written in
// place, and the copy of a base's table that a derived table starts from.
#pragma once

#include "cls.hpp"

namespace bind {

// ------------------------------------------------------ internal method tables

// What an internal entry does with an exception: an entry that returns a
// number or nothing reports it as unraisable under the entry's qualified name
// and returns 0; an entry that returns an object passes it to its caller.
enum class OnError { Default, Unraisable, Propagate };

template <class R, class B, class... A>
using entry_ptr = R (*)(B*, A...);

void report_unraisable(const char* cls, const char* entry);

// Runs `f`, returning None; its error passes on with a traceback entry under `cls.name`.
template <class F>
Ref propagate(const char* cls, const char* name, F&& f) {
    try {
        f();
        return none();
    } catch (Error&) {
    } catch (...) {
        set_from_cpp_exception();
    }
    error_exit(cls, name);
    throw Error{};
}

// An entry of an internal method table made from a member function:
//   .C = bind::entry<&CSootGas::C_impl, "C">()
// converts to the slot's function-pointer type, whose `self` may be the class
// or one of its bases (an entry replaced in a derived table). With a method id,
// the entry honours Python overrides of the method of that name. A body that
// returns nothing in a slot that returns an object gives None and passes its
// error on with a traceback entry under its name. `As`: the class the entry
// reports under, when the body lives in a struct several classes share.
template <auto F, fstr Name, OnError Policy = OnError::Default, int Mid = -1, class As = void>
struct entry;
template <class R, class C, class... P, R (C::*F)(P...), fstr Name, OnError Policy, int Mid, class As>
struct entry<F, Name, Policy, Mid, As> {
    using Named = std::conditional_t<std::is_void_v<As>, C, As>;
    static constexpr bool unraisable =
        Policy == OnError::Unraisable || (Policy == OnError::Default && !std::is_same_v<R, Ref>);
    static R body(C* c, P... a) {
        if constexpr (Mid >= 0) return Dispatch<F>::run(c, Mid, a...);
        else return (c->*F)(a...);
    }
    static constexpr bool explained = explains<C>(std::string_view(Name.s));
    // The body's failure, inside its handler: the pending Python exception,
    // explained by the class (out of line, so the success path stays short).
    [[gnu::cold, gnu::noinline]] static void failed(const C* c) {
        set_from_cpp_exception();
        if constexpr (explained) explain_error(c, Name.s);
        if constexpr (unraisable) report_unraisable(Named::py_name, Name.s);
    }
    template <class B>
    static R fn(B* self, P... a) {
        C* c = static_cast<C*>(self);
        // Only an entry whose error is explained keeps the object for it.
        const C* kept = explained ? c : nullptr;
        if constexpr (unraisable) {
            try {
                return body(c, a...);
            } catch (...) {
                failed(kept);
            }
            if constexpr (!std::is_void_v<R>) return R{};
        } else {
            try {
                return body(c, a...);
            } catch (...) {
                failed(kept);
                throw Error{};
            }
        }
    }
    template <class B>
    static Ref passes(B* self, P... a) {
        return propagate(Named::py_name, Name.s, [&] { body(static_cast<C*>(self), a...); });
    }
    template <class R2, class B, class... A>
    constexpr operator entry_ptr<R2, B, A...>() const {
        static_assert((std::is_same_v<R2, R> || (std::is_void_v<R> && std::is_same_v<R2, Ref>)) &&
                          (std::is_same_v<A, P> && ...),
                      "entry signature differs from the slot");
        static_assert(std::is_base_of_v<B, C>, "entry of an unrelated class");
        if constexpr (std::is_same_v<R2, R>) return &fn<B>;
        else return &passes<B>;
    }
};
// Calls the entry a table slot holds: `Own`, the class's own entry, straight
// (and inlinable) while the slot holds it, the slot's entry otherwise (a class
// of the module that replaced it). The same code runs either way.
template <auto Own, class Slot, class... A>
inline auto call_entry(Slot slot, A&&... a) {
    if (slot == Own) return Own(std::forward<A>(a)...);
    return slot(std::forward<A>(a)...);
}

// One function per class of a family (a fused route a class offers beside its
// table entries), found by the class of the module an instance is built as
// (for an instance of a Python subclass, its nearest static base). Each
// class's source adds its own row before start-up, in any number:
//   const bool added = family_rows().add<CX, &CX::fused>();
// `accepts`: which of the class's instances the row serves (an own_bodies
// test); every one without.
template <class Base, class Sig>
class ClassRows;
template <class Base, class R, class... A>
class ClassRows<Base, R(A...)> {
public:
    using Fn = R (*)(Base*, A...);
    template <class C, auto Member>
    bool add(bool (*accepts)(const void*) = nullptr) {
        static_assert(std::is_base_of_v<Base, C>, "a class of the family");
        rows_.push_back(Row{&C::type, accepts, [](Base* b, A... a) -> R { return (static_cast<C*>(b)->*Member)(a...); }});
        return true;
    }
    // The function of `obj`'s class, or null: no row for its class, or a row that does not serve it.
    Fn find(const Base* obj) const {
        const PyTypeObject* built = static_base(Py_TYPE(obj));
        for (const Row& r : rows_)
            if (r.type == built) return !r.accepts || r.accepts(obj) ? r.fn : nullptr;
        return nullptr;
    }

private:
    struct Row {
        const PyTypeObject* type;
        bool (*accepts)(const void*);
        Fn fn;
    };
    std::vector<Row> rows_;
};

// An entry reporting under class `As`: entry_as<CDerived, &SharedBodies::f_impl, "f">().
template <class As, auto F, fstr Name>
using entry_as = entry<F, Name, OnError::Default, -1, As>;

// A derived class's internal table starts as a copy of its base's; the
// derived struct then replaces entries and fills its own, by name:
//   constexpr CDerivedVTable make() {
//       auto t = bind::extend<CDerivedVTable>(CBase::vtable);
//       t.update_w_scrub = bind::entry<&CDerived::update_w_scrub_impl, "update_w_scrub">();
//       t.own_entry = ...;
//       return t;
//   }
template <class Derived, class Base>
constexpr Derived extend(const Base& base) {
    static_assert(std::is_base_of_v<Base, Derived>, "a derived table derives from its base's table");
    Derived d{};
    static_cast<Base&>(d) = base;
    return d;
}

// The same rules for a body written in place of a member function; with `self`,
// its class explains the error first (explain_error).
template <class R, class F, class C = std::nullptr_t>
R report_unraisable(const char* cls, const char* name, F&& f, const C* self = nullptr) {
    try {
        if constexpr (std::is_void_v<R>) {
            f();
            return;
        } else {
            return f();
        }
    } catch (...) {
        set_from_cpp_exception();
    }
    if constexpr (!std::is_same_v<C, std::nullptr_t>) explain_error(self, name);
    write_unraisable(qualname(cls, name).c_str());
    if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace bind
