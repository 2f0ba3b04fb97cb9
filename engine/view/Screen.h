#pragma once

namespace engine {

// The size of the screen in pixels, as a backend or a test sets it.
class Screen {
public:
    static int width();
    static int height();
    static void setSize(int width, int height);
};

}  // namespace engine
