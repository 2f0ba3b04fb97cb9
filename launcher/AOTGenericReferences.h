#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"

// Lists the ahead-of-time modules whose metadata images are supplied to supplement the
// downloaded code's view of them. Nothing reads the list at run time.
class AOTGenericReferences : public engine::Component {
public:
    AOTGenericReferences() = default;

    // In ordinal order of the names.
    static const std::vector<std::string> PatchedAOTAssemblyList;

    void RefMethods() {}
};
