#include "launcher/HotAssembly_Load.h"

#include "engine/FileBytes.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/base/Errors.h"
#include "engine/code/CodeRuntime.h"
#include "engine/code/MetadataMode.h"

using engine::Log;

std::vector<engine::CodeModule>& HotAssembly_Load::_hotUpdateAssList() {
    static std::vector<engine::CodeModule> list;
    return list;
}

void HotAssembly_Load::Load(const OrderedByteMap& dlls, const OrderedByteMap& aotMetaAssemblys) {
    LoadMetadataForAOTAssemblies(aotMetaAssemblys);
    for (const auto& [name, bytes] : dlls) {
        Log::error("Assembly.Load " + name + " " + std::to_string(bytes.size()));
        _hotUpdateAssList().push_back(engine::CodeRuntime::loadModule(bytes));
    }
    Init();
    Log::error("Assembly.Load all " + std::to_string(dlls.size()));
}

void HotAssembly_Load::LoadMetadataForAOTAssemblies(const OrderedByteMap& aotMetaAssemblys) {
    constexpr auto mode = engine::MetadataMode::SuperSet;
    for (const auto& [name, bytes] : aotMetaAssemblys) {
        Log::error("LoadMetadataForAOTAssembly:" + name);
        const auto result = engine::CodeRuntime::supplementMetadata(bytes.bytes(), mode);
        Log::info("LoadMetadataForAOTAssembly:" + name +
                  ". mode:" + engine::metadataModeName(mode) + " ret:" + result.name());
    }
    Log::error("LoadMetadataForAOTAssemblies all " + std::to_string(aotMetaAssemblys.size()));
}

void HotAssembly_Load::Init() {
    // Index loop: an entry may load further modules through Load.
    auto& list = _hotUpdateAssList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const engine::CodeModule module = list[i];
        const auto entry = module.findType("HotFixStart");
        if (!entry) {
            continue;
        }
        Log::error("Manual Init " + module.fullName());
        if (const auto init = entry->findMethod("Init")) {
            init->invoke();
        }
    }
}

engine::CodeModule HotAssembly_Load::HotUpdateAss() {
    if (_hotUpdateAssList().empty()) {
        throw engine::OutOfRangeError("HotUpdateAss: no module is loaded");
    }
    return _hotUpdateAssList().front();
}

std::vector<std::uint8_t> HotAssembly_Load::ReadBytesFromStreamingAssets(const std::string& file) {
    return engine::readFileBytes(engine::Paths::readOnlyDataPath() + "/" + file);
}
