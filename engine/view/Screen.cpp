/*
 * Holds one process-wide screen size, 1280 by 720 until set, with zero or negative sides raised to
 * 1.
 */
#include "engine/view/Screen.h"

namespace engine {
namespace {
struct Size {
    int width = 1280;
    int height = 720;
};
Size& size() {
    static Size s;
    return s;
}
}  // namespace

int Screen::width() {
    return size().width;
}
int Screen::height() {
    return size().height;
}
void Screen::setSize(int width, int height) {
    size().width = width > 0 ? width : 1;
    size().height = height > 0 ? height : 1;
}

}  // namespace engine
