#include "engine/code/CodeModule.h"

#include "engine/base/Errors.h"

namespace engine {

const detail::ModuleRecord& CodeModule::record() const {
    if (module_ == nullptr) {
        throw MissingObjectError("no code module");
    }
    return *module_;
}

const std::string& CodeModule::fullName() const {
    return record().fullName;
}

std::optional<CodeType> CodeModule::findType(std::string_view fullName) const {
    for (const auto& type : record().types) {
        if (type.fullName == fullName) {
            return CodeType(&type);
        }
    }
    return std::nullopt;
}

std::vector<CodeType> CodeModule::types() const {
    std::vector<CodeType> out;
    for (const auto& type : record().types) {
        out.push_back(CodeType(&type));
    }
    return out;
}

}  // namespace engine
