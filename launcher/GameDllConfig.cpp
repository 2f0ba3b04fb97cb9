#include "launcher/GameDllConfig.h"

#include "engine/JsonRecord.h"

bool GameDllConfig::readFields(const nlohmann::json& o, GameDllConfig& r) {
    using engine::JsonRecord;
    return JsonRecord::field(o, "zip", r.zip) && JsonRecord::field(o, "dlls", r.dlls) &&
           JsonRecord::field(o, "aots", r.aots);
}
