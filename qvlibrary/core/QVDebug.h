#pragma once
// QVDebug: a small overlay at an edge of the screen with the frame rate and its minimum over the
// last 30 frames, the memory of the live textures and the program's own memory (its resident
// set), refreshed every 5th frame. It stays drawn above everything else.
//
//   QVDebug::showFPS("right", "bottom");  // in the bottom right corner of the visible screen

#include <memory>
#include <string>
#include <string_view>

#include "engine/display/Group.h"
#include "engine/display/Text.h"

namespace qv::QVDebug {

inline constexpr int kSamples = 30;       // frame rates the minimum is taken over
inline constexpr int kRefreshFrames = 5;  // the texts change every 5th frame
inline constexpr double kWidth = 105;
inline constexpr double kHeight = 45;

struct Overlay {
    std::shared_ptr<engine::Group> group;
    std::shared_ptr<engine::Text> textureMemory, frameRate, programMemory;
};

// The first call makes the overlay on the stage (the input router's root) and refreshes it every
// frame; later calls do nothing. "left" or "right" and "bottom", in either place, put it against
// those edges; without them it hangs centred from the top edge.
void showFPS(std::string_view first = "", std::string_view second = "");
// The overlay, or nothing before showFPS.
const Overlay* overlay();

// The texts as the overlay writes them.
std::string frameRateText(int rate, int minimum);
std::string textureMemoryText(double bytes);      // "Tex: 12.35 mb" for 12345678 bytes
std::string programMemoryText(double kilobytes);  // "Mem: " and %g

// Takes the overlay away and forgets it (tests).
void reset();

}  // namespace qv::QVDebug
