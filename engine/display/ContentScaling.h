#pragma once
// Content scaling: the 320 x 480 content area letterboxed and centred in a window of any size,
// and the image variant (file suffix and pixel factor) that the window's scale calls for.

#include <string>
#include <string_view>
#include <vector>

#include "engine/display/Geometry.h"

namespace engine {

// One image variant: files carrying `suffix` before their extension hold `factor` pixels per
// content point and are used from window scale `minScale` on.
struct ImageVariant {
    std::string suffix;
    double minScale = 1;
    double factor = 1;
};

struct ContentSettings {
    double width = 320;
    double height = 480;
    std::vector<ImageVariant> variants{{"-ipad", 1.5, 2}, {"-ipadhd", 4, 4}};
};

// The variant for a window scale: the one with the largest minScale that is at least 1 and at
// most scale (+ a rounding allowance); the plain variant ("" and factor 1) when none qualifies.
ImageVariant chooseImageVariant(double scale, const ContentSettings& settings = {});

// "a/b.png" with "-ipad" gives "a/b-ipad.png": the suffix goes before the last dot of the file
// name (not a dot of a folder name); a name without an extension gets it at the end.
std::string suffixedPath(std::string_view path, std::string_view suffix);

// How content points map to window pixels: pixel = content * scale + offset.
struct ContentScaling {
    int pixelWidth = 320;
    int pixelHeight = 480;
    double contentWidth = 320;
    double contentHeight = 480;
    double scale = 1;
    double offsetX = 0;  // pixels of letterbox left of the content area
    double offsetY = 0;

    static ContentScaling compute(int pixelWidth, int pixelHeight, const ContentSettings& settings = {});

    Point windowToContent(double px, double py) const {
        return {(px - offsetX) / scale, (py - offsetY) / scale};
    }
    Point contentToWindow(double x, double y) const { return {x * scale + offsetX, y * scale + offsetY}; }
    Affine contentToWindowTransform() const { return {scale, 0, 0, scale, offsetX, offsetY}; }

    // The whole visible window in content points (wider or taller than the content area where
    // the letterbox adds room; the origin is then negative).
    double screenX() const { return -offsetX / scale; }
    double screenY() const { return -offsetY / scale; }
    double screenWidth() const { return pixelWidth / scale; }
    double screenHeight() const { return pixelHeight / scale; }
};

}  // namespace engine
