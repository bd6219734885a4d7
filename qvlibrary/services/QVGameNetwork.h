#pragma once
// QVGameNetwork: the library's bridge to the device's game network (engine/services/GameNetwork):
// Game Center on iOS, otherwise OpenFeint when the configuration has an `openfeint` record,
// otherwise none. Every configured achievement is a row of the table `achievements` of the
// application's database (QVDB) with an unlocked and a sent flag: an unlock is recorded at once,
// sent once, and, while the network has not confirmed it, sent again after the player's next
// sign-in (with either network). An answer that reports an error leaves the row unsent.
//
// Configuration "configQVGameNetwork":
//   achievements  id -> {name, points, gamecenterID, openfeintID}
//   leaderboards  id -> {name, gamecenterID, openfeintID}
//   openfeint     {productKey, secret, displayName, appId}, optional
//
// Loading the module (loadAchievements) reads the configuration, prepares the table and starts
// the network.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace qv::QVGameNetwork {

inline constexpr const char* kConfigName = "configQVGameNetwork";

enum class Provider { none, gameCenter, openFeint };

void loadAchievements();
// Records the unlock and sends it when the network has not confirmed it yet. The callback, when
// given, is called when the network answers (whatever it says); never for an id that is not
// configured, or when nothing is sent.
void unlockAchievement(const std::string& id, std::function<void()> callback = {});
// True when the row is unlocked, false when it exists otherwise, nothing when there is no row.
std::optional<bool> isAchievUnlocked(const std::string& id);
// The configured achievements map.
engine::Table getAchievArray();
// Sends the score to the board. An absent or unknown board is a misuse (assertion).
void postHighScore(const std::optional<std::string>& boardID, double score);
// The leaderboards view: one week of one board on Game Center when given a board it holds, else
// every board.
void showLeaderboard(const std::optional<std::string>& boardID = std::nullopt);
void showAchievements();

Provider provider();
// The row's flags, for tests and tools: {unlocked, sent}; nothing when there is no row.
std::optional<std::pair<bool, bool>> flags(const std::string& id);

// Forgets the module's state (tests; a new run in-process). The table stays.
void reset();

}  // namespace qv::QVGameNetwork
