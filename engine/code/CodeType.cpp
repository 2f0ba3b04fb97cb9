#include "engine/code/CodeType.h"

#include "engine/base/Errors.h"

namespace engine {

const detail::TypeRecord& CodeType::record() const {
    if (type_ == nullptr) {
        throw MissingObjectError("no code type");
    }
    return *type_;
}

const std::string& CodeType::fullName() const {
    return record().fullName;
}

std::optional<CodeMethod> CodeType::findMethod(std::string_view name) const {
    const auto& type = record();
    const detail::OperationRecord* found = nullptr;
    std::size_t count = 0;
    for (const auto& op : type.operations) {
        if (op.name == name) {
            found = found == nullptr ? &op : found;
            ++count;
        }
    }
    if (count > 1) {
        throw InvocationError("ambiguous match: " + type.fullName + " has " +
                              std::to_string(count) + " public operations named " +
                              std::string(name));
    }
    if (found == nullptr) {
        return std::nullopt;
    }
    return CodeMethod(&type, found);
}

std::vector<CodeMethod> CodeType::methods() const {
    const auto& type = record();
    std::vector<CodeMethod> out;
    for (const auto& op : type.operations) {
        out.push_back(CodeMethod(&type, &op));
    }
    return out;
}

}  // namespace engine
