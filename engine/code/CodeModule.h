#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code/CodeRecords.h"
#include "engine/code/CodeType.h"

namespace engine {

// The handle of a loaded code module. Copies name the same module; modules stay loaded until the
// process ends, so a handle never dangles.
class CodeModule {
public:
    CodeModule() = default;

    explicit operator bool() const { return module_ != nullptr; }
    const std::string& fullName() const;

    // The public type of this qualified name, matched exactly; nothing when absent.
    std::optional<CodeType> findType(std::string_view fullName) const;
    std::vector<CodeType> types() const;

    friend bool operator==(const CodeModule& a, const CodeModule& b) {
        return a.module_ == b.module_;
    }

private:
    friend class CodeRuntime;
    explicit CodeModule(const detail::ModuleRecord* module) : module_(module) {}
    const detail::ModuleRecord& record() const;

    const detail::ModuleRecord* module_ = nullptr;
};

}  // namespace engine
