// Buttons, panels, icons, the logo and the decorations of the screens.
#pragma once

#include "tools/assetgen/Canvas.h"

#include <string_view>

namespace assetgen {

enum class Icon { Share, Trophy, Stats, Pause, Gear, Play, MoreGames, Question, Check, Cross, Clock, Plus };

void drawIcon(cairo_t* cr, Icon icon, double cx, double cy, double size, const Rgb& fill, const Rgb& outline);

// A button without a label of its own (the game draws the label over it): base colour and state.
void drawLabelButton(cairo_t* cr, double w, double h, const Rgb& base, bool pressed, bool eyes);

// Frames of the General, Game, LevelSelection, ShopSelection and Tutorial sheets (creatures excepted).
// Returns false for a name it does not know.
bool drawInterfaceFrame(cairo_t* cr, std::string_view sheet, std::string_view name, double w, double h);

}  // namespace assetgen
