#pragma once
// The template's constants: what a new project's own Constants module defines and start-up relies
// on. A new project replaces them with its own screens and folders.

namespace qvtemplate {

using Name = const char* const;

inline constexpr Name homeScreenModule = "Screens.ScreenHome.ScreenHome";
inline constexpr Name soundsResourcesFolder = "assets/Sounds/";

}  // namespace qvtemplate
