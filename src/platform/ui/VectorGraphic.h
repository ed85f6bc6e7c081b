#pragma once
// Graphics drawn from shapes instead of pictures: icons (pause, camera, horn, arrows, ...), the
// steering wheel and the mini-map. Shapes are given in a square box centred on the widget's
// rectangle: -1..1 across its shorter side, x right, y up, so an icon keeps its proportions on a
// rectangle of any shape. Thickness and radius are in the same units.

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/graphics/EnumField.h"
#include "platform/ui/Widgets.h"

namespace cl {

struct Shape {
    enum class Kind { Polyline, Polygon, Circle, Ring };
    Kind kind = Kind::Polyline;
    std::vector<glm::vec2> points;  // Circle and Ring: points[0] is the centre
    Color color;
    float thickness = 0.1f;  // Polyline and Ring
    float radius = 0.0f;     // Circle and Ring
    bool closed = false;     // Polyline
};

// The shapes of a graphic, turned `degrees` clockwise about the box's centre.
void rotateShapes(std::vector<Shape>& shapes, float degrees);

class VectorGraphic : public Graphic {
public:
    float rotation = 0.0f;  // degrees, clockwise
    // Set by whatever knows the widget is held (a finger on a pedal): drawn as pressed.
    bool held = false;

    // The shapes to draw now, rotated; colours are the shapes' own times `color`.
    std::vector<Shape> shapes() const;

protected:
    virtual void build(std::vector<Shape>& out) const = 0;
};

enum class IconKind {
    Pause, Camera, Horn, Reset, ArrowLeft, ArrowRight, ArrowUp, IndicatorLeft, IndicatorRight,
    SteeringWheel, Pedal, Fuel, Person
};
template <>
struct EnumNames<IconKind> {
    static constexpr std::pair<IconKind, std::string_view> values[] = {
        {IconKind::Pause, "Pause"},
        {IconKind::Camera, "Camera"},
        {IconKind::Horn, "Horn"},
        {IconKind::Reset, "Reset"},
        {IconKind::ArrowLeft, "ArrowLeft"},
        {IconKind::ArrowRight, "ArrowRight"},
        {IconKind::ArrowUp, "ArrowUp"},
        {IconKind::IndicatorLeft, "IndicatorLeft"},
        {IconKind::IndicatorRight, "IndicatorRight"},
        {IconKind::SteeringWheel, "SteeringWheel"},
        {IconKind::Pedal, "Pedal"},
        {IconKind::Fuel, "Fuel"},
        {IconKind::Person, "Person"}};
};

// One of a fixed set of drawn icons, in `color`.
class Icon : public VectorGraphic {
    CL_COMPONENT(Icon)
public:
    IconKind icon = IconKind::Pause;
    float scale = 0.8f;  // of the box: 1 fills it

    void SetRotation(float degrees) { rotation = degrees; }

protected:
    void build(std::vector<Shape>& out) const override;
};

// A map of a level seen from above, north (+z) up and +x right, fitted to the widget: the route
// as a line, markers for places (stops), and the player as an arrow pointing along its heading.
class MiniMap : public VectorGraphic {
    CL_COMPONENT(MiniMap)
public:
    struct Marker {
        glm::vec3 position{0.0f};
        Color color;
        bool square = false;  // a second shape, so the colours are not the only difference
        bool highlighted = false;
        int arrow = 0;        // a third: +1 an arrow up inside (getting on), -1 down (getting off)
    };
    Color routeColor{1.0f, 1.0f, 1.0f, 0.8f};
    Color playerColor{1.0f, 0.25f, 0.2f, 1.0f};
    float margin = 0.12f;  // of the box, kept free round the fitted area

    // The map's extent follows the route and markers given here.
    void setRoute(std::vector<glm::vec3> points);
    void setMarkers(std::vector<Marker> markers);
    void setPlayer(glm::vec3 position, float headingDegrees, bool shown = true);

    // Where a world point lands in the box (-1..1); what the tests and the drawing use.
    glm::vec2 toBox(glm::vec3 world) const;

protected:
    void build(std::vector<Shape>& out) const override;

private:
    void fit();
    void simplifyRoute();
    std::vector<glm::vec3> route_;
    std::vector<glm::vec3> drawnRoute_;  // the route's points that show at the map's size
    float simplifiedFor_ = -1.0f;        // the half extent drawnRoute_ was picked for
    std::vector<Marker> markers_;
    glm::vec3 player_{0.0f};
    float heading_ = 0.0f;
    bool playerShown_ = false;
    glm::vec2 centre_{0.0f};
    float halfExtent_ = 1.0f;  // world metres from the centre to the box's edge
};

void registerVectorGraphicTypes(TypeRegistry& registry);

}  // namespace cl
