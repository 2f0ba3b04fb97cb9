#include "modules/stub/HotFixStart.h"

#include "engine/Log.h"

void HotFixStart::Init() {
    engine::Log::error("init !!");
}
