#include "launcher/HotBundleList.h"

#include "engine/JsonRecord.h"

bool HotBundleList::readFields(const nlohmann::json& o, HotBundleList& r) {
    return engine::JsonRecord::field(o, "files", r.files);
}
