#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/PlayerService.h"
#include "engine/Vec.h"

namespace engine {

// The immediate-mode interface: what components draw in the GUI pass is recorded as a draw
// list, cleared at the start of every frame, for a renderer (or a test) to read.
class ImmediateGui : public PlayerService {
public:
    struct Rect {
        float x = 0;
        float y = 0;
        float width = 0;
        float height = 0;
        friend bool operator==(const Rect&, const Rect&) = default;
    };

    // Column-major 4x4 transform applied to what is drawn after it is set.
    struct Matrix {
        std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        static Matrix identity() { return {}; }
        static Matrix scale(Vec3 s);
        Vec3 scaleOf() const { return {m[0], m[5], m[10]}; }
        friend bool operator==(const Matrix&, const Matrix&) = default;
    };

    // A text style; a font size of 0 is the interface's default size.
    struct TextStyle {
        int fontSize = 0;
    };

    struct Label {
        Rect rect;
        std::string text;
        TextStyle style;
        Matrix matrix;
    };

    static ImmediateGui& current();

    const Matrix& matrix() const { return matrix_; }
    void setMatrix(const Matrix& matrix) { matrix_ = matrix; }

    // Draws with the default style when none is given.
    void label(const Rect& rect, const std::string& text);
    void label(const Rect& rect, const std::string& text, const TextStyle& style);

    const std::vector<Label>& labels() const { return labels_; }

    // A new frame: an empty draw list and the identity transform.
    void frameBegin() override;

private:
    Matrix matrix_;
    std::vector<Label> labels_;
};

}  // namespace engine
