#pragma once
// QVScreenDimensions: the whole visible screen in content points. The content area (320 x 480) is
// letterboxed and centred, so a window of another shape shows more than it: the visible screen
// then starts left of or above the content origin (negative screenX or screenY) and is wider or
// taller than the content. Computed once at load from the display's scaling.

#include "engine/display/ContentScaling.h"

namespace qv {

struct ScreenDimensions {
    double centerX = 160, centerY = 240;  // the content centre
    double screenX = 0, screenY = 0;      // the visible screen's origin in content coordinates
    double screenWidth = 320, screenHeight = 480;
    double screenLeft = 0, screenTop = 0, screenRight = 320, screenBottom = 480;
    // The content size the display reported before: from load on, the library reports the
    // visible screen's size as the content size (contentWidth(), contentHeight()).
    double oldContentWidth = 320, oldContentHeight = 480;
};

ScreenDimensions computeScreenDimensions(const engine::ContentScaling& scaling);

// Computes the geometry from the display's current scaling (or the one given).
void loadScreenDimensions();
void loadScreenDimensions(const engine::ContentScaling& scaling);

const ScreenDimensions& screen();
inline double centerX() {
    return screen().centerX;
}
inline double centerY() {
    return screen().centerY;
}
inline double screenX() {
    return screen().screenX;
}
inline double screenY() {
    return screen().screenY;
}
inline double screenWidth() {
    return screen().screenWidth;
}
inline double screenHeight() {
    return screen().screenHeight;
}
inline double screenLeft() {
    return screen().screenLeft;
}
inline double screenTop() {
    return screen().screenTop;
}
inline double screenRight() {
    return screen().screenRight;
}
inline double screenBottom() {
    return screen().screenBottom;
}
// The content size as the library reports it after load: the visible screen's size.
inline double contentWidth() {
    return screen().screenWidth;
}
inline double contentHeight() {
    return screen().screenHeight;
}

}  // namespace qv
