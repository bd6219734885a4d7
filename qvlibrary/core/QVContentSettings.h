#pragma once
// The engine's content settings from a game's `contentSettings` table ({content = {width, height,
// scale, xAlign, yAlign, fps, imageSuffix, imageFactor}}), so that the table the game defines is
// the one the display draws by. The engine draws letterboxed, centred, at 60 frames per second;
// other values of those fields are reported in one WARNING line each and have no effect.

#include "engine/core/Value.h"
#include "engine/display/ContentScaling.h"

namespace qv {

engine::ContentSettings contentSettingsFromTable(const engine::Table& contentSettings);

}  // namespace qv
