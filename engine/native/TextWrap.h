#pragma once
// Breaks a text into lines no wider than a width, as the engine's Text would measure them: at
// spaces where it can, inside a word only when the word alone is too wide. Line breaks in the
// text are kept.

#include <string>
#include <vector>

namespace engine::native {

std::vector<std::string> wrapText(const std::string& text, const std::string& font, double size,
                                  double maxWidth);

// The width in content points of one line of text in the font at the size.
double textWidth(const std::string& text, const std::string& font, double size);

}  // namespace engine::native
