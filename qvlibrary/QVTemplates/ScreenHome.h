#pragma once
// The template's first screen: a placeholder that a new project replaces with its own home screen.
// It shows the game's name on a plain background, so that a project built from the template
// starts, draws and can be looked at before it has any art.

#include <memory>

#include "engine/display/Text.h"

namespace qvtemplate {

// Registers the screen under homeScreenModule (once).
void registerScreenHome();

namespace ScreenHome {
// The title of the shown screen; nullptr while it is not shown.
std::shared_ptr<engine::Text> title();
}  // namespace ScreenHome

}  // namespace qvtemplate
