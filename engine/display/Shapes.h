#pragma once
// Filled and stroked rectangles, square-cornered and rounded. The stroke is centred on the
// outline. A rounded rectangle is rasterised with smooth edges at its size in window pixels and
// kept until its size, colours or the scale change.

#include <memory>

#include "engine/display/Color.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Texture.h"

namespace engine {

struct RectParams {
    double x = 0;  // position of the reference point
    double y = 0;
    double width = 0;
    double height = 0;
    Color fill{255, 255, 255, 255};
    Color stroke{0, 0, 0, 0};
    double strokeWidth = 0;
    ReferencePoint referencePoint = ReferencePoint::center;
};

class Rect : public DisplayObject {
  public:
    static std::shared_ptr<Rect> create(const RectParams& params);

    Color fill;
    Color stroke;
    double strokeWidth = 0;

    void drawSelf(DrawContext& context, const Affine& toPixels, double alpha) override;

  protected:
    Rect() = default;
    void apply(const RectParams& params);
};

struct RoundedRectParams {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double cornerRadius = 0;
    Color fill{255, 255, 255, 255};
    Color stroke{0, 0, 0, 0};
    double strokeWidth = 0;
    ReferencePoint referencePoint = ReferencePoint::center;
};

class RoundedRect : public Rect {
  public:
    static std::shared_ptr<RoundedRect> create(const RoundedRectParams& params);

    double cornerRadius = 0;

    void drawSelf(DrawContext& context, const Affine& toPixels, double alpha) override;

  private:
    RoundedRect() = default;
    void rasterise(int pixelW, int pixelH, double unitsX, double unitsY);

    struct Key {
        int w = 0, h = 0;
        double width = 0, height = 0, radius = 0, stroke = 0;
        Color fill, strokeColor;
        bool operator==(const Key&) const = default;
    };
    Key key_;
    RendererTexture texture_;
};

}  // namespace engine
