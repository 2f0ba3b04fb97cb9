#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/code/CodeModule.h"
#include "engine/code/MemoryFile.h"
#include "engine/code/MetadataMode.h"
#include "engine/code/SupplementResult.h"

namespace engine {

// The interpreter stand-in for downloaded code: a code module is a shared object built against
// the framework library, loaded from bytes into memory (no file is written for it) and found
// through the description it exports. Process-wide: modules stay loaded until the process ends.
// Main thread only.
class CodeRuntime {
public:
    // Loads a module from its bytes and returns its handle. Bytes that are not a module for this
    // platform fail with FormatError. Bytes equal to those of a module already loaded give that
    // module again, without loading a second copy. Other bytes whose module name is already
    // loaded fail with ArgumentError: two versions of one module cannot live side by side.
    static CodeModule loadModule(std::span<const std::uint8_t> bytes);
    // The same from bytes already in an in-memory file, which the module is loaded from as it is.
    static CodeModule loadModule(const MemoryFile& file);

    // The modules loaded so far, in load order.
    static std::vector<CodeModule> loadedModules();

    // Supplements the metadata of an ahead-of-time module from its image.
    static SupplementResult supplementMetadata(std::span<const std::uint8_t> image,
                                               MetadataMode mode);

    // Declares a module compiled into the program with what it holds, which the supplement
    // checks images against. The super-set mode also accepts images of modules not declared.
    static void registerAheadOfTimeModule(std::string fullName, std::vector<std::string> entries);

    static bool metadataSupplemented(const std::string& moduleName);
};

}  // namespace engine
