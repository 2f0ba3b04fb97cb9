// The test program exports a HotFixStart of its own, as a program with a compiled-in entry
// type does: a module must still bind its own symbols, never these.
#include <string>

#include "engine/Log.h"

struct HotFixStart {
    static void Init();
    static std::string origin();
};

__attribute__((visibility("default"))) std::string HotFixStart::origin() {
    return "the host";
}

__attribute__((visibility("default"))) void HotFixStart::Init() {
    engine::Log::error("host entry ran");
}
