#pragma once
// The content settings: the logical screen, its scaling and the image variants. The display reads
// them before start-up; the sheet helpers read them again through contentSettings().

#include "engine/core/Value.h"

namespace game {

// {content = {width, height, scale, xAlign, yAlign, fps, imageSuffix, imageFactor},
//  notification = {iphone = {types}}}
const engine::Table& contentSettings();

}  // namespace game
