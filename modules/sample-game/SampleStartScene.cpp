#include "modules/sample-game/SampleStartScene.h"

#include "engine/Log.h"

void SampleStartScene::start() {
    engine::Log::error("Quillmoor.SampleGame start scene started");
}
