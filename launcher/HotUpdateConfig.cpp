#include "launcher/HotUpdateConfig.h"

#include "engine/JsonRecord.h"
#include "launcher/Consts.h"
#include "launcher/TextUtil.h"

void HotUpdateConfig::Reject() {
    if (isBlank(release_path)) {
        release_path = Consts::ResUrlBase();
    }
    if (isBlank(debug_path)) {
        debug_path = Consts::ResUrlBase();
    }
}

bool HotUpdateConfig::readFields(const nlohmann::json& o, HotUpdateConfig& r) {
    using engine::JsonRecord;
    return JsonRecord::field(o, "release_path", r.release_path) &&
           JsonRecord::field(o, "debug_path", r.debug_path) &&
           JsonRecord::field(o, "config_chanel", r.config_chanel) &&
           JsonRecord::field(o, "isDebug", r.isDebug);
}
