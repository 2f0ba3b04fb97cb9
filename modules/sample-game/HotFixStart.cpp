#include "modules/sample-game/HotFixStart.h"

#include "engine/AssetSystem.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "modules/sample-game/SampleStartScene.h"

std::string HotFixStart::startSceneAddress() {
    return "Assets/_Quill/Scenes/StartSceneNew" +
           std::string(engine::AssetSystem::sceneFileExtension);
}

void HotFixStart::Init() {
    engine::Log::error("Quillmoor.SampleGame init");
    engine::AssetSystem::current().registerSceneProvider(startSceneAddress(), [] {
        engine::Player::current()
            .scenes()
            .createObject("StartScene")
            ->addComponent<SampleStartScene>();
    });
}
