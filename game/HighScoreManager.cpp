/*
 * Keeps two maps of numbers in the settings, best scores and running sums, and passes scores on to
 * a leaderboard. Each change reads the whole map, sets one entry and writes the map back, so
 * nothing is cached here but the installed poster. Missing or unusable entries read as 0.
 */
#include "game/HighScoreManager.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "game/Constants.h"
#include "qvlibrary/core/QVSettingsFile.h"

namespace game::HighScoreManager {

namespace {

// Starts as an empty function, which tests false, so posting is skipped until one is installed.
LeaderboardPoster& poster() {
    static LeaderboardPoster installed;
    return installed;
}

// The stored map under key; a value of another kind is replaced by an empty map.
engine::Table storedMap(const char* key) {
    engine::Value stored = qv::QVSettings().read(key);
    if (auto map = stored.tableOrNone()) return *map;
    if (!stored.isNil())
        engine::log::warning(std::string("WARNING : HighScoreManager : read - ") + key +
                             " is not a map, starting it empty");
    engine::Table map;
    qv::QVSettings().write(key, map);
    return map;
}

double numberIn(const engine::Table& map, const std::string& key) {
    // Text, nil, infinity and NaN all count as 0, so callers can compare and add without checks.
    engine::Value v = map.get(key);
    return v.isNumber() && std::isfinite(v.asNumber()) ? v.asNumber() : 0;
}

void store(const char* mapKey, const std::string& key, double score) {
    engine::Table map = storedMap(mapKey);
    map.set(key, score);
    qv::QVSettings().write(mapKey, map);
}

}  // namespace

void init() {
    for (const char* key : {kHighScoresSettingsKey, kAccumulatedScoresSettingsKey})
        if (qv::QVSettings().read(key).isNil()) qv::QVSettings().write(key, engine::Table());
}

std::optional<std::string> leaderboardForCategory(const std::string& category) {
    if (category == kHighScoreCategoryClassicNormal) return std::string(kLeaderboardClassicNormalHighScores);
    if (category == kHighScoreCategoryClassicHard) return std::string(kLeaderboardClassicHardHighScores);
    return std::nullopt;
}

double getHighScoreForCategory(const std::string& category) {
    return numberIn(storedMap(kHighScoresSettingsKey), category);
}

// Posting comes before the tests below, so it does not depend on whether the score is kept.
void setHighScoreForCategory(const std::string& category, double score) {
    if (auto leaderboard = leaderboardForCategory(category); leaderboard && poster())
        poster()(*leaderboard, score);
    // JSON holds no infinity or NaN: such a score would make the settings file unwritable.
    if (!std::isfinite(score)) return;
    // An equal score is written again. A category without an entry counts as 0, so a negative
    // score is not kept there.
    if (score < getHighScoreForCategory(category)) return;
    store(kHighScoresSettingsKey, category, score);
}

double getAccumulatedScoreForCategory(const std::string& key) {
    return numberIn(storedMap(kAccumulatedScoresSettingsKey), key);
}

void setAccumulatedScoreForCategory(double score, const std::string& key) {
    if (!std::isfinite(score)) return;
    store(kAccumulatedScoresSettingsKey, key, score);
}

void addAccumulatedScoreToCategory(double score, const std::string& key) {
    // A stored 100 plus 50 is saved as 150. If the sum is not finite, the setter drops it and the
    // old sum stays.
    setAccumulatedScoreForCategory(getAccumulatedScoreForCategory(key) + score, key);
}

void setLeaderboardPoster(LeaderboardPoster installed) {
    poster() = std::move(installed);
}

}  // namespace game::HighScoreManager
