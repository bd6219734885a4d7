/*
 * Draws a small statistics panel and keeps it current from a frame listener. showFPS builds the
 * group, the background and three text lines once and parks them in a heap-allocated State; from
 * then on onFrame records a rate per frame, rewrites the texts at intervals and keeps the group on
 * top. The existence of that State is what marks the overlay as shown, and reset undoes it all.
 */
#include "qvlibrary/core/QVDebug.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/ProcessMemory.h"
#include "engine/display/Shapes.h"
#include "engine/display/TextureMemory.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVUtil.h"

namespace qv::QVDebug {

namespace {

constexpr const char* kFont = "Helvetica";
constexpr double kFontSize = 12;

struct State {
    Overlay overlay;
    engine::Connection frames;
    double previousFrameTime = 0;
    // A ring buffer: once full, each new rate overwrites the oldest.
    std::array<int, kSamples> rates{};
    int written = 0;   // samples written so far, up to kSamples
    int position = 0;  // where the next sample goes
    int lastRate = 0;
    int64_t frameCounter = 0;
};

std::unique_ptr<State>& state() {
    static std::unique_ptr<State> s;
    return s;
}

void onFrame(State& s, double now) {
    const double interval = now - s.previousFrameTime;
    s.previousFrameTime = now;
    // Two frames at the same time give no rate; the last one stands.
    if (interval > 0) {
        // The whole part, forgiving the rounding of frame times (1000/60 ms is not exact).
        s.lastRate = static_cast<int>(std::floor(1000 / interval + 1e-9));
        s.rates[static_cast<size_t>(s.position)] = s.lastRate;
        // With 30 samples, position 29 is followed by 0, so the 31st rate replaces the first.
        s.position = (s.position + 1) % kSamples;
        if (s.written < kSamples) ++s.written;
    }
    // The counter starts at 0 and is raised after this test, so the very first frame already
    // replaces the "0" placeholders.
    if (s.frameCounter % kRefreshFrames == 0) {
        int minimum = 10000;
        // Reads only the slots written so far; the untouched ones hold 0 and would pull the
        // minimum down to 0.
        for (int i = 0; i < s.written; ++i) minimum = std::min(minimum, s.rates[static_cast<size_t>(i)]);
        // Memory is freed as it goes out of use here: there is nothing to collect first.
        s.overlay.frameRate->setText(frameRateText(s.lastRate, minimum));
        s.overlay.textureMemory->setText(textureMemoryText(static_cast<double>(engine::textureMemoryUsed())));
        s.overlay.programMemory->setText(
            programMemoryText(static_cast<double>(engine::residentSetBytes()) / 1024));
    }
    ++s.frameCounter;
    // Scenes and pop-ups made later go on top of the stage: the overlay follows them up.
    auto& group = s.overlay.group;
    // The group moves only when something else is the last child, which spares the stage a reorder
    // on each frame. A group without a parent is left alone.
    if (auto* parent = group->parent(); parent && parent->children().back() != group) group->toFront();
}

std::shared_ptr<engine::Text> line(engine::Group& group, double x, double y) {
    auto text =
        engine::Text::create({.text = "0",
                              .font = engine::FontLibrary::hasFamily(kFont) ? kFont : engine::kSystemFont,
                              .size = kFontSize,
                              .color = {255, 255, 255, 255},
                              .x = x,
                              .y = y});
    group.insert(text);
    return text;
}

}  // namespace

std::string frameRateText(int rate, int minimum) {
    return "FPS: " + std::to_string(rate) + " (min: " + std::to_string(minimum) + ")";
}

std::string textureMemoryText(double bytes) {
    char text[64];
    // Rounds up to hundredths of a million bytes: 12345678 becomes 1234.5678, then 1235, then
    // 12.35. The 14 digits of %.14g hide the binary noise of the last multiplication.
    std::snprintf(text, sizeof text, "Tex: %.14g mb", std::ceil(bytes * 0.0001) * 0.01);
    return text;
}

std::string programMemoryText(double kilobytes) {
    char text[64];
    // %g keeps six significant digits, so 123456.7 reads 123457 and 1234567 reads 1.23457e+06.
    std::snprintf(text, sizeof text, "Mem: %g", kilobytes);
    return text;
}

void showFPS(std::string_view first, std::string_view second) {
    if (state()) return;
    auto stage = engine::input::router().root();
    if (!stage) {
        // Returns before any State exists, so a later call can still make the overlay once there
        // is a stage.
        engine::log::warning("WARNING : QVDebug : showFPS - there is no stage to show the overlay on");
        return;
    }
    auto said = [&](std::string_view word) { return first == word || second == word; };
    // x is the centre of the panel, hence the half width: with the right edge at 320 it is 267.5,
    // and the panel spans 215 to 320. "left" wins if both sides are named.
    const double x = said("left")    ? screenLeft() + kWidth / 2
                     : said("right") ? screenRight() - kWidth / 2
                                     : centerX();
    const double top = said("bottom") ? screenBottom() - kHeight : screenTop();

    auto s = std::make_unique<State>();
    Overlay& o = s->overlay;
    o.group = engine::Group::create();
    o.group->name = "QVDebug";
    auto background = engine::Rect::create(
        {.x = x, .y = top + kHeight / 2, .width = kWidth, .height = kHeight, .fill = {0, 0, 0, 255}});
    background->alpha = 0.5;
    o.group->insert(background);
    o.textureMemory = line(*o.group, x, top);
    // The height is known only once the text exists, so the line is placed in a second step, its
    // upper edge 2 below the panel's.
    o.textureMemory->y = top + o.textureMemory->height() / 2 + 2;
    o.frameRate = line(*o.group, x, top + 23);
    o.programMemory = line(*o.group, x, top + 36);
    stage->insert(o.group);

    // The listener keeps a plain pointer; moving the unique_ptr into state() below leaves the
    // State at the same address.
    State* raw = s.get();
    s->frames = engine::runtime().addFrameListener(
        [raw](const engine::Table& e) { onFrame(*raw, e.number("time")); }, engine::WeakOwner(o.group));
    state() = std::move(s);
}

const Overlay* overlay() {
    return state() ? &state()->overlay : nullptr;
}

void reset() {
    auto& s = state();
    if (!s) return;
    // Must come before the State is freed, because the listener points into it.
    s->frames.disconnect();
    if (s->overlay.group) s->overlay.group->removeSelf();
    s.reset();
}

}  // namespace qv::QVDebug
