#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/code/CodeModuleAbi.h"
#include "engine/io/FileDescriptor.h"

// What the code runtime keeps of a loaded module: copies of its description, so that lookups
// never read the module's own memory. Records live until the process ends, as modules do.
namespace engine::detail {

struct OperationRecord {
    std::string name;
    bool isStatic = false;
    int parameterCount = 0;
    abi::Entry entry = nullptr;
};

struct TypeRecord {
    std::string fullName;
    std::vector<OperationRecord> operations;
};

struct ModuleRecord {
    std::string fullName;
    std::vector<TypeRecord> types;
    void* library = nullptr;
    // The memfd it was mapped from, open for the module's life: were its number reused, the
    // dynamic loader would answer "/proc/self/fd/N" with this module again.
    FileDescriptor fd;
    std::size_t size = 0;
};

}  // namespace engine::detail
