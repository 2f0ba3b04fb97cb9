#pragma once

namespace engine {

// How a metadata image must relate to the ahead-of-time module it supplements: in the super-set
// mode it may describe more than the program was built with; in the consistent mode it must
// describe exactly that.
enum class MetadataMode { SuperSet = 1, Consistent = 2 };

// The name a log shows; "" for a value that is neither mode.
inline const char* metadataModeName(MetadataMode mode) {
    switch (mode) {
        case MetadataMode::SuperSet:
            return "SuperSet";
        case MetadataMode::Consistent:
            return "Consistent";
    }
    return "";
}

}  // namespace engine
