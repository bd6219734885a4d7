/*
 * Derives the visible screen's size and edges from the content scaling and keeps one result, which
 * each load overwrites and screen() returns by reference.
 */
#include "qvlibrary/core/QVScreenDimensions.h"

#include "engine/display/Display.h"

namespace qv {
namespace {

// Until the first load this holds the struct's defaults.
ScreenDimensions& current() {
    static ScreenDimensions dimensions;
    return dimensions;
}

}  // namespace

ScreenDimensions computeScreenDimensions(const engine::ContentScaling& scaling) {
    ScreenDimensions d;
    d.oldContentWidth = scaling.contentWidth;
    d.oldContentHeight = scaling.contentHeight;
    d.centerX = scaling.contentWidth / 2;
    d.centerY = scaling.contentHeight / 2;
    d.screenX = scaling.screenX();
    d.screenY = scaling.screenY();
    // The overhang counts on both sides: content width 320 with screenX -40 gives a width of 400
    // and a right edge at 360.
    d.screenWidth = scaling.contentWidth - 2 * d.screenX;
    d.screenHeight = scaling.contentHeight - 2 * d.screenY;
    d.screenLeft = d.screenX;
    d.screenTop = d.screenY;
    d.screenRight = d.screenX + d.screenWidth;
    d.screenBottom = d.screenY + d.screenHeight;
    return d;
}

void loadScreenDimensions() {
    loadScreenDimensions(engine::display().scaling());
}
void loadScreenDimensions(const engine::ContentScaling& scaling) {
    current() = computeScreenDimensions(scaling);
}

const ScreenDimensions& screen() {
    return current();
}

}  // namespace qv
