/*
 * Fits a content area into a window and picks the image files for the resulting scale. A first
 * window is measured by compute, which records the part of the content coordinates it shows;
 * resized then fits that recorded part into a new window size, and visiblePixels turns it into
 * whole pixels. The variant functions stand apart and keep no state.
 */
#include "engine/display/ContentScaling.h"

#include <algorithm>
#include <cmath>

namespace engine {

ImageVariant chooseImageVariant(double scale, const ContentSettings& settings) {
    ImageVariant best{"", 1, 1};
    bool found = false;
    for (const auto& v : settings.variants) {
        // The allowance lets a scale of 1.49995 still reach a variant that starts at 1.5.
        if (v.minScale < 1 || v.minScale > scale + 0.0001) continue;
        if (!found || v.minScale > best.minScale) best = v, found = true;
    }
    return best;
}

std::string suffixedPath(std::string_view path, std::string_view suffix) {
    std::string out(path);
    if (suffix.empty()) return out;
    size_t slash = out.find_last_of('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = out.find_last_of('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot <= nameStart) return out + std::string(suffix);
    out.insert(dot, suffix);
    return out;
}

ContentScaling ContentScaling::compute(int pixelWidth, int pixelHeight, const ContentSettings& settings) {
    ContentScaling s;
    // At least one pixel each way keeps the scale above zero, since later steps divide by it.
    s.pixelWidth = std::max(1, pixelWidth);
    s.pixelHeight = std::max(1, pixelHeight);
    s.contentWidth = settings.width;
    s.contentHeight = settings.height;
    // The smaller ratio makes the whole content area fit: 640 x 1136 pixels for 320 x 480 points
    // give min(2, 2.37) = 2, so offsetY is 88, visibleY -44 and visibleHeight 568.
    s.scale = std::min(s.pixelWidth / settings.width, s.pixelHeight / settings.height);
    // Exact halves keep the visible screen symmetric about the content (screenX = -screenRight + width).
    s.offsetX = (s.pixelWidth - settings.width * s.scale) / 2;
    s.offsetY = (s.pixelHeight - settings.height * s.scale) / 2;
    s.visibleX = -s.offsetX / s.scale;
    s.visibleY = -s.offsetY / s.scale;
    s.visibleWidth = s.pixelWidth / s.scale;
    s.visibleHeight = s.pixelHeight / s.scale;
    return s;
}

ContentScaling ContentScaling::resized(int pixelWidth, int pixelHeight) const {
    ContentScaling s = *this;
    s.pixelWidth = std::max(1, pixelWidth);
    s.pixelHeight = std::max(1, pixelHeight);
    // Dividing by the visible size keeps all of it in view: 320 x 568 visible points in 1136 x
    // 1136 pixels give scale 2 and bars of 248 pixels left and right.
    s.scale = std::min(s.pixelWidth / visibleWidth, s.pixelHeight / visibleHeight);
    // The visible screen lies symmetric about the content area, so centring one centres the other.
    s.offsetX = (s.pixelWidth - contentWidth * s.scale) / 2;
    s.offsetY = (s.pixelHeight - contentHeight * s.scale) / 2;
    return s;
}

PixelRect ContentScaling::visiblePixels() const {
    auto edge = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
    const int x0 = std::max(0, edge(offsetX + visibleX * scale));
    const int y0 = std::max(0, edge(offsetY + visibleY * scale));
    const int x1 = std::min(pixelWidth, edge(offsetX + (visibleX + visibleWidth) * scale));
    const int y1 = std::min(pixelHeight, edge(offsetY + (visibleY + visibleHeight) * scale));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace engine
