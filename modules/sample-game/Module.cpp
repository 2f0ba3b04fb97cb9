#include "engine/code/ModuleExport.h"
#include "modules/sample-game/HotFixStart.h"
#include "modules/sample-game/SampleStartScene.h"

namespace {

engine::ModuleDescription describe() {
    return engine::ModuleDescription(
        "Quillmoor.SampleGame",
        {
            engine::exportType<HotFixStart>(
                {engine::operation<&HotFixStart::Init>("Init"),
                 engine::operation<&HotFixStart::startSceneAddress>("startSceneAddress")}),
            engine::exportType<SampleStartScene>({}),
        });
}

}  // namespace

ENGINE_EXPORT_CODE_MODULE(describe)
