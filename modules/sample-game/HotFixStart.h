#pragma once

#include <string>

// The module's entry, called once after every downloaded module is loaded.
class HotFixStart {
public:
    static void Init();

    // The address of the game's first scene.
    static std::string startSceneAddress();
};
