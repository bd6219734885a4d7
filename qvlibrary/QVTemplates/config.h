#pragma once
// The template's content settings: the same as the game's (a 320 x 480 logical screen,
// letterboxed and centred, 60 frames per second, the "-ipad" and "-ipadhd" image variants),
// without any application metadata. The display draws by them.

#include "engine/core/Value.h"

namespace qvtemplate {

// {content = {width, height, scale, xAlign, yAlign, fps, imageSuffix, imageFactor}}
const engine::Table& contentSettings();

}  // namespace qvtemplate
