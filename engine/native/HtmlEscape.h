#pragma once
// Text from outside (an ad network's answer, a player's name on a board) made safe to put into the
// pages the web pop-up shows: as element text or inside a quoted attribute. Control characters
// (C0, DEL and C1) are removed.

#include <string>
#include <string_view>

namespace engine::native {

std::string escapeHtml(std::string_view text);

}  // namespace engine::native
