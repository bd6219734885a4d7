// Fuzz target for a leaderboard answer of the game network: any bytes must read as a list of
// scores or none, and the page made of them must carry nothing of the answer unescaped.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Json.h"
#include "engine/services/GameNetworkPages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto decoded = engine::json::decode(text);
    if (!decoded.value || !decoded.value->isTable()) return 0;
    auto scores = engine::services::leaderboardScoresFrom(decoded.value->asTable().get("scores"), 100);
    if (scores.size() > 100) std::abort();
    const std::string page =
        engine::services::leaderboardsPage({{.name = "BOARD", .scores = scores}}, "TITLE", "status", {});
    // Every tag of the page is the page's own: data never opens one.
    for (const auto& s : scores)
        if (page.find(engine::services::escapeHtml(s.player)) == std::string::npos) std::abort();
    if (page.find("<script") != std::string::npos || page.find("<img") != std::string::npos) std::abort();
    return 0;
}
