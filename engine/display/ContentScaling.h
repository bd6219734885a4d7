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

// A rectangle of window pixels.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// How content points map to window pixels: pixel = content * scale + offset.
//
// The visible screen is the part of the content coordinates the window shows: the content area
// and, where the window is wider or taller than 2:3, the room beside it. The game lays its screens
// out for the visible screen of the first window, so a window resized later keeps that same
// visible screen: it is scaled to fit, centred, and bars beyond it stay empty (letterboxed), so
// nothing laid out off screen ever shows in them.
struct ContentScaling {
    int pixelWidth = 320;
    int pixelHeight = 480;
    double contentWidth = 320;
    double contentHeight = 480;
    double scale = 1;
    double offsetX = 0;  // pixels of letterbox left of the content area
    double offsetY = 0;
    // The visible screen in content points (the origin is negative where it is wider or taller
    // than the content area).
    double visibleX = 0;
    double visibleY = 0;
    double visibleWidth = 320;
    double visibleHeight = 480;

    // A first window: its whole area is the visible screen.
    static ContentScaling compute(int pixelWidth, int pixelHeight, const ContentSettings& settings = {});
    // The same visible screen in a window of another size.
    ContentScaling resized(int pixelWidth, int pixelHeight) const;
    // The visible screen in window pixels: drawing stays inside it.
    PixelRect visiblePixels() const;

    Point windowToContent(double px, double py) const {
        return {(px - offsetX) / scale, (py - offsetY) / scale};
    }
    Point contentToWindow(double x, double y) const { return {x * scale + offsetX, y * scale + offsetY}; }
    Affine contentToWindowTransform() const { return {scale, 0, 0, scale, offsetX, offsetY}; }

    // The visible screen in content points.
    double screenX() const { return visibleX; }
    double screenY() const { return visibleY; }
    double screenWidth() const { return visibleWidth; }
    double screenHeight() const { return visibleHeight; }
};

}  // namespace engine
