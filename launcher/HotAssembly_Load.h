#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/code/CodeModule.h"
#include "launcher/OrderedByteMap.h"

// Hands the downloaded code to the code runtime and starts it: supplements the metadata of the
// ahead-of-time modules, loads every module from its bytes, then calls each loaded module's
// HotFixStart::Init. What it is given has passed the digest check already. The name is kept for
// the game code (ARCHITECTURE.md, names kept).
class HotAssembly_Load {
public:
    static constexpr const char* HotDllName = "Quillmoor.Game";

    // Errors of the runtime and of the entries reach the caller.
    static void Load(const OrderedByteMap& dlls, const OrderedByteMap& aotMetaAssemblys);

    // The first module loaded; an out-of-range error while none is. The name is kept for the game
    // code (ARCHITECTURE.md, names kept).
    static engine::CodeModule HotUpdateAss();

    // The whole content of a file of the read-only data folder.
    static std::vector<std::uint8_t> ReadBytesFromStreamingAssets(const std::string& file);

private:
    static void LoadMetadataForAOTAssemblies(const OrderedByteMap& aotMetaAssemblys);
    static void Init();
    static std::vector<engine::CodeModule>& _hotUpdateAssList();
};
