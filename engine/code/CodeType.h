#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code/CodeMethod.h"
#include "engine/code/CodeRecords.h"

namespace engine {

// A public type of a loaded code module.
class CodeType {
public:
    CodeType() = default;

    explicit operator bool() const { return type_ != nullptr; }
    // The qualified name ("HotFixStart", "Game::Rules").
    const std::string& fullName() const;

    // The public operation of this name, nothing when there is none; two of one name are
    // ambiguous and fail with InvocationError.
    std::optional<CodeMethod> findMethod(std::string_view name) const;
    std::vector<CodeMethod> methods() const;

private:
    friend class CodeModule;
    explicit CodeType(const detail::TypeRecord* type) : type_(type) {}
    const detail::TypeRecord& record() const;

    const detail::TypeRecord* type_ = nullptr;
};

}  // namespace engine
