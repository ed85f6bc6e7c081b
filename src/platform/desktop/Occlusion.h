#pragma once
// What the eye cannot see past: a small depth picture of the large boxes in view (a town's
// buildings), against which the renderer tests what lies behind them before it draws it. Down a
// street, the blocks behind the front rows are most of a town's triangles and are never seen; a
// software renderer would set every one of them up and test its pixels only to throw them away.
//
// It errs one way only, so nothing that would show is ever left out: a pixel counts as covered
// only where a box covers all of it, at the farthest depth the box has in that pixel, and a shape
// is hidden only when every pixel its bounds reach is covered by something nearer than its
// nearest point. Boxes are drawn by the faces that look at the eye (an eye inside a box sees
// through it, as the renderer's culled faces let it) and cut at the camera's near plane (where
// the renderer cuts them too).

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace cl {

class OcclusionBuffer {
public:
    static constexpr int kWidth = 160;  // pixels across; the height follows the picture's shape

    // Starts a frame: empty, for this view and projection (OpenGL's clip space, -w <= z <= w)
    // and a picture of this shape.
    void begin(const glm::mat4& viewProj, glm::vec3 eye, float aspect);
    // A unit cube ([-0.5, 0.5] on each axis) placed by `model`: a box mesh's matrix with its size.
    void addBox(const glm::mat4& model);
    // True when the box lined up with the world's axes, `extent` either way of `centre`, lies
    // wholly behind what was added.
    bool hidden(glm::vec3 centre, glm::vec3 extent) const;

    int width() const { return width_; }
    int height() const { return height_; }
    int boxes() const { return boxes_; }
    // Of each pixel, 1 / the depth of the farthest point of the nearest box covering it; 0: none.
    float coverAt(int x, int y) const { return cover_[static_cast<std::size_t>(y * width_ + x)]; }

private:
    void fillPolygon(const glm::vec4* corners, int count);
    void fillConvex(const glm::vec3* corners, int count);  // a flat face's: screen x, y and 1 / depth

    glm::mat4 viewProj_{1.0f};
    glm::vec3 eye_{0.0f};
    int width_ = 0, height_ = 0;
    int boxes_ = 0;
    std::vector<float> cover_;
};

}  // namespace cl
