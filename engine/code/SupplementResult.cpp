#include "engine/code/SupplementResult.h"

namespace engine {

std::string SupplementResult::name() const {
    switch (value_) {
        case Ok:
            return "Ok";
        case BadImage:
            return "BadImage";
        case UnsupportedVersion:
            return "UnsupportedVersion";
        case AlreadySupplemented:
            return "AlreadySupplemented";
        case UnknownModule:
            return "UnknownModule";
        case Inconsistent:
            return "Inconsistent";
        case UnknownMode:
            return "UnknownMode";
        default:
            return std::to_string(value_);
    }
}

}  // namespace engine
