#include "launcher/HotFileInfo.h"

#include "engine/JsonRecord.h"

bool HotFileInfo::readFields(const nlohmann::json& o, HotFileInfo& r) {
    return engine::JsonRecord::field(o, "file", r.file) &&
           engine::JsonRecord::field(o, "hash", r.hash);
}
