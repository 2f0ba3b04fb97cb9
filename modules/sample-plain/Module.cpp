#include "engine/code/ModuleExport.h"
#include "modules/sample-plain/Greeter.h"

namespace {

engine::ModuleDescription describe() {
    return engine::ModuleDescription(
        "Quillmoor.SamplePlain", {engine::exportType<SamplePlain::Greeter>(
                                     {engine::operation<&SamplePlain::Greeter::Hello>("Hello")})});
}

}  // namespace

ENGINE_EXPORT_CODE_MODULE(describe)
