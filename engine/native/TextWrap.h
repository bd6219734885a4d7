#pragma once
// Breaks a text into lines no wider than a width, as the engine's Text would measure them: at
// spaces where it can, inside a word only when the word alone is too wide. Line breaks in the
// text are kept.
//
// Texts may come from outside (a push, an ad's alert) and be of any length: the cost of a line
// does not grow with the text (each is found by measuring a bounded window of it), and with
// maxLines no more than that many are laid out. When the text needs more, the last line is cut
// where it fits with an ellipsis ("…") after it.

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace engine::native {

// A line never holds more bytes than this, however narrow its characters are.
inline constexpr size_t kMaxLineBytes = 512;
inline constexpr const char* kEllipsis = "\xE2\x80\xA6";

std::vector<std::string> wrapText(const std::string& text, const std::string& font, double size,
                                  double maxWidth, size_t maxLines = std::numeric_limits<size_t>::max());

// The width in content points of one line of text in the font at the size.
double textWidth(const std::string& text, const std::string& font, double size);

// The height in content points of a line of text in the font at the size, as Text measures it.
double lineHeight(const std::string& font, double size);

}  // namespace engine::native
