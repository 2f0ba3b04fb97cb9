#include "modules/sample-plain/Greeter.h"

#include "engine/Log.h"

void SamplePlain::Greeter::Hello() {
    engine::Log::info("Quillmoor.SamplePlain says hello");
}
