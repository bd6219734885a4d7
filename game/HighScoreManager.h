#pragma once
// Best total score per high-score category and running sums of scores, in the settings store
// under "kHighScoresSettingsKey" and "kAccumulatedScoresSettingsKey". Every score recorded in a
// category with a leaderboard is posted to it, also one that is no best.

#include <functional>
#include <optional>
#include <string>

namespace game {

namespace HighScoreManager {

// Creates each of the two maps, empty, when it is not stored.
void init();

double getHighScoreForCategory(const std::string& category);
// Posts the score to the category's leaderboard, then keeps it when it is at least the best.
void setHighScoreForCategory(const std::string& category, double score);

double getAccumulatedScoreForCategory(const std::string& key);
void setAccumulatedScoreForCategory(double score, const std::string& key);
void addAccumulatedScoreToCategory(double score, const std::string& key);

// The leaderboard key of a category, or none.
std::optional<std::string> leaderboardForCategory(const std::string& category);

// Where scores are posted: the game network's postHighScore(leaderboard key, score). Start-up
// installs it; without one nothing is posted.
using LeaderboardPoster = std::function<void(const std::string& leaderboard, double score)>;
void setLeaderboardPoster(LeaderboardPoster poster);

}  // namespace HighScoreManager

}  // namespace game
