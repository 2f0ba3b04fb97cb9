#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Task.h"

// A developer's request check: GETs the test address and logs what came back. The name is kept
// for the game code (ARCHITECTURE.md, names kept).
class test : public engine::Component {
public:
    test() = default;

    // The address asked: a local default until the host program sets another.
    static std::string& testAddress();

    // The developer's menu entry for the check.
    void TestRequest();

private:
    engine::Task<> request(std::string url);
};
