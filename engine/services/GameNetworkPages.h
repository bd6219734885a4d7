#pragma once
// The pages of the desktop game network's two views, as HTML for the web pop-up: the achievements
// (name, points, unlocked or not) and the leaderboards (each board's best scores). Every text that
// comes from data is escaped; the pages hold no script. A link to "#close" closes the view.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"
#include "engine/native/HtmlEscape.h"
#include "engine/services/GameNetwork.h"

namespace engine::services {

inline constexpr const char* kGameNetworkCloseFragment = "close";

struct GameNetworkPageStyle {
    std::string font = "sans-serif";  // the CSS font family of the page
};

struct LeaderboardScore {
    std::string player;
    double score = 0;
    std::string displayText = {};  // empty: the score as a whole number
};

struct LeaderboardScores {
    std::string name;
    std::vector<LeaderboardScore> scores{};  // best first
    std::string note = {};                   // where the scores come from, when that matters
};

// The scores of a board as an answer lists them ([{player, score, displayText}, ...], best first):
// at most cap of them, skipping entries without a finite score.
std::vector<LeaderboardScore> leaderboardScoresFrom(const Value& list, size_t cap);

using engine::native::escapeHtml;

// status: one line under the title (who is signed in, or why nothing is sent).
std::string achievementsPage(const AchievementsView& view, const std::string& status,
                             const GameNetworkPageStyle& style);
std::string leaderboardsPage(const std::vector<LeaderboardScores>& boards, const std::string& title,
                             const std::string& status, const GameNetworkPageStyle& style);
// Shown while the scores are on their way.
std::string loadingPage(const std::string& title, const GameNetworkPageStyle& style);

}  // namespace engine::services
