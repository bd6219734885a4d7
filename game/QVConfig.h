#pragma once
// This game's configuration of the library: one `configQV...` table per configured component,
// defined in the library's configuration registry before the library loads, plus the achievement
// event names and the sound keys and groups.
//
// Values that identify the game or its maker on outside services (store ids, addresses, keys,
// tokens, secrets) come from the services settings file, never from code: --services FILE, else
// $PLIMMETS_SERVICES, else settings/services.json, else settings/services.example.json (the
// committed placeholders), each looked up in the resources folder.

#include <string>

#include "engine/core/Value.h"

namespace game {

using Name = const char* const;

// Achievement events.
inline constexpr Name kClassicScoreEvent = "ClassicScoreEvent";
inline constexpr Name kLevelFinishedEvent = "LevelFinishedEvent";
inline constexpr Name kLevelUpEvent = "LevelUpEvent";
inline constexpr Name kComboEvent = "kComboEvent";

// The weekly reminder: its configured local notification, and how far ahead it is kept.
inline constexpr Name kBasicLocalNotification = "BasicLocalNotification";
inline constexpr double kReminderDelaySeconds = 604800;  // seven days

// Sound groups and keys.
inline constexpr Name kGeneralSoundGroup = "generalSoundGroup";
inline constexpr Name kGameSoundGroup = "gameSoundGroup";
inline constexpr Name kBGMGame = "bgmGame";
inline constexpr Name kButtonSound1 = "buttonSound1";
inline constexpr Name kPageTurnSound = "pageTurnSound";
inline constexpr Name kLevelUpBarSound = "levelUpBarSound";
inline constexpr Name kLevelUpSound = "levelUpSound";
inline constexpr Name kBadJoinSound = "badJoinSound";
inline constexpr Name kGoodJoinSound = "goodJoinSound";
inline constexpr Name kRedPieceSound = "redPieceSound";
inline constexpr Name kOrangePieceSound = "orangePieceSound";
inline constexpr Name kGreenPieceSound = "greenPieceSound";
inline constexpr Name kBluePieceSound = "bluePieceSound";
inline constexpr Name kPurplePieceSound = "purplePieceSound";
inline constexpr Name kWhitePieceSound = "whitePieceSound";
inline constexpr Name kBlackPieceSound = "blackPieceSound";
inline constexpr Name kGoldenPieceSound = "goldenPieceSound";
inline constexpr Name kBrickSound = "brickSound";
inline constexpr Name kJokerSound1 = "jokerSound1";
inline constexpr Name kJokerSound2 = "jokerSound2";
inline constexpr Name kPillSound1 = "pillSound1";
inline constexpr Name kPillSound2 = "pillSound2";
inline constexpr Name kTimeUpSound = "timeUpSound";
inline constexpr Name kGameOverSound = "gameOverSound";
inline constexpr Name kGoalCompleteSound = "goalCompleteSound";
inline constexpr Name kLevelCompleteSound = "levelCompleteSound";

// The services settings file to use (see above); empty when none can be found.
std::string servicesFile(const std::string& commandLineFile);
// The file's settings; a missing or malformed file gives one WARNING line and an empty table.
engine::Table loadServices(const std::string& path);

// Defines every configuration table of the library from these services settings.
void loadQVConfig(const engine::Table& services);

// The table that configQVAudio is built from: sound key -> {file, groups, ...}.
engine::Table soundTable();

}  // namespace game
