#pragma once

namespace SamplePlain {

// Code that other modules call; this module has no entry of its own.
class Greeter {
public:
    static void Hello();
};

}  // namespace SamplePlain
