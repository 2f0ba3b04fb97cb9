#include "modules/stub/HotFixMono.h"

#include "engine/Log.h"
#include "engine/TypeName.h"

void HotFixMono::start() {
    engine::Log::error(engine::fullTypeName<HotFixMono>() + "mono init!!");
}

void HotFixMono::Log() {
    engine::Log::error(engine::fullTypeName<HotFixMono>() + "mono log!!");
}
