/*
 * Records labels for one frame, each with a copy of the transform in force when it was drawn, so a
 * later setMatrix leaves it alone.
 */
#include "engine/view/ImmediateGui.h"

#include "engine/Player.h"

namespace engine {

ImmediateGui::Matrix ImmediateGui::Matrix::scale(Vec3 s) {
    Matrix out;
    // Indices 0, 5 and 10 are the diagonal; m[15] keeps its default 1.
    out.m[0] = s.x;
    out.m[5] = s.y;
    out.m[10] = s.z;
    return out;
}

ImmediateGui& ImmediateGui::current() {
    return Player::current().service<ImmediateGui>();
}

void ImmediateGui::label(const Rect& rect, const std::string& text) {
    label(rect, text, TextStyle{});
}

void ImmediateGui::label(const Rect& rect, const std::string& text, const TextStyle& style) {
    labels_.push_back({rect, text, style, matrix_});
}

void ImmediateGui::frameBegin() {
    labels_.clear();
    matrix_ = Matrix::identity();
}

}  // namespace engine
