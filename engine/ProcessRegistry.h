#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {

// One object per key for the whole process. Code modules are built with hidden visibility and
// bind their own symbols, so a template static or an inline variable in a header is one copy per
// module; state that must be one per process lives here instead, in the framework library, where
// the program and every module reach the same table. The functions keep default visibility
// whatever the library is built with.
class [[gnu::visibility("default")]] ProcessRegistry {
public:
    using Make = void* (*)();

    // The object under `key`, made by `make` on first use (under the registry's lock, so also
    // from several threads at once). It lives until the process ends and is never freed: a
    // module whose code made it may be gone by then.
    static void* find(std::string_view key, Make make);

    // The key of a type: its mangled name, which every module spells alike. A type of internal
    // linkage (in an unnamed namespace, or local to a function of internal linkage) has a name
    // that another translation unit may give a different type, and no other module can name it,
    // so its key also carries the address of its type information.
    static std::string keyOf(const std::type_info& type);
};

// The process's one State, made empty on first use. Each module caches the address, which is the
// same everywhere. State is the key: give every piece of state a type of its own.
template <class State>
State& processWide() {
    static State* const state = static_cast<State*>(ProcessRegistry::find(
        ProcessRegistry::keyOf(typeid(State)), []() -> void* { return new State(); }));
    return *state;
}

}  // namespace engine
