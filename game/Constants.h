#pragma once
// Names and values the game's modules and screens share: where screens and assets live, the keys
// under which the game stores data, modes and difficulties, notification names, control types and
// the block types with their groups. A `k` constant holds its own name unless noted.

#include <string>
#include <vector>

#include "engine/core/Value.h"

namespace game {

using Name = const char* const;

// Module path prefixes.
inline constexpr Name spritesPath = "Sprites.";
inline constexpr Name screensPath = "Screens.";
inline constexpr Name gameScreenPath = "Screens.ScreenGame.";

// Screens: folder and module of each.
inline constexpr Name gameScreenModule = "Screens.ScreenGame.ScreenGame";
inline constexpr Name settingsScreenFolder = "Screens.ScreenSettings.";
inline constexpr Name settingsScreenModule = "Screens.ScreenSettings.ScreenSettings";
inline constexpr Name homeScreenFolder = "Screens.ScreenHome.";
inline constexpr Name homeScreenModule = "Screens.ScreenHome.ScreenHome";
inline constexpr Name creditsScreenFolder = "Screens.ScreenCredits.";
inline constexpr Name creditsScreenModule = "Screens.ScreenCredits.ScreenCredits";
inline constexpr Name lobbyScreenFolder = "Screens.ScreenLobby.";
inline constexpr Name lobbyScreenModule = "Screens.ScreenLobby.ScreenLobby";
inline constexpr Name pauseScreenFolder = "Screens.ScreenPause.";
inline constexpr Name pauseScreenModule = "Screens.ScreenPause.ScreenPause";
inline constexpr Name gameOverScreenFolder = "Screens.ScreenGameOver.";
inline constexpr Name gameOverScreenModule = "Screens.ScreenGameOver.ScreenGameOver";
inline constexpr Name levelSelectionScreenFolder = "Screens.ScreenLevelSelection.";
inline constexpr Name levelSelectionScreenModule = "Screens.ScreenLevelSelection.ScreenLevelSelection";
inline constexpr Name tutorialScreenFolder = "Screens.ScreenTutorial.";
inline constexpr Name tutorialScreenModule = "Screens.ScreenTutorial.ScreenTutorial";

// Assets: dotted paths prefix sheet descriptions, slashed paths are folders of files.
inline constexpr Name resourcesPath = "assets.";
inline constexpr Name resourcesFolder = "assets/";
inline constexpr Name soundsResourcesFolder = "assets/Sounds/";
inline constexpr Name generalResourcesPath = "assets.General.";
inline constexpr Name generalResourcesFolder = "assets/General/";
inline constexpr Name gameResourcesPath = "assets.ScreenGame.";
inline constexpr Name gameResourcesFolder = "assets/ScreenGame/";
inline constexpr Name levelSelectionResourcesPath = "assets.ScreenLevelSelection.";
inline constexpr Name levelSelectionResourcesFolder = "assets/ScreenLevelSelection/";
inline constexpr Name shopSelectionResourcesPath = "assets.ScreenShopSelection.";
inline constexpr Name shopSelectionResourcesFolder = "assets/ScreenShopSelection/";
inline constexpr Name tutorialScreenResourcesPath = "assets.ScreenTutorial.";
inline constexpr Name tutorialScreenResourcesFolder = "assets/ScreenTutorial/";
inline constexpr Name generalSheetName = "assets.General.General";

// Stored keys and high-score categories.
inline constexpr Name kCreditJoker = "kCreditJoker";
inline constexpr Name kHighScoresSettingsKey = "kHighScoresSettingsKey";
inline constexpr Name kAccumulatedScoresSettingsKey = "kAccumulatedScoresSettingsKey";
inline constexpr Name kHighScoreCategoryClassicNormal = "kHighScoreCategoryClassicNormal";
inline constexpr Name kHighScoreCategoryClassicHard = "kHighScoreCategoryClassicHard";
inline constexpr Name kLeaderboardClassicNormalHighScores = "kLeaderboardClassicNormalHighScores";
inline constexpr Name kLeaderboardClassicHardHighScores = "kLeaderboardClassicHardHighScores";

// Game modes and difficulties.
inline constexpr Name kGameModeClassic = "kGameModeClassic";
inline constexpr Name kGameModeLevels = "kGameModeLevels";
inline constexpr Name kGameDifficultyEasy = "kGameDifficultyEasy";
inline constexpr Name kGameDifficultyMedium = "kGameDifficultyMedium";
inline constexpr Name kGameDifficultyHard = "kGameDifficultyHard";

// In-game notification names.
inline constexpr Name kScoreChangedNotification = "scoreChanged";
inline constexpr Name kBlocksCountChangedNotification = "blocksCountChanged";
inline constexpr Name kBlocksCountResetNotification = "blocksCountReset";
inline constexpr Name kObjectivesCompleteNotification = "objectivesComplete";
inline constexpr Name kGridUpdateNotification = "gridUpdated";
inline constexpr Name kGridRemovedBlocksNotification = "removedBlocks";
inline constexpr Name kGridJoinedBlocksNotification = "joinedBlock";
inline constexpr Name kGridAddedJokerBlockNotification = "addedJokerBlock";
inline constexpr Name kPauseNotification = "pauseEvent";
inline constexpr Name kRestartNotification = "restartEvent";
inline constexpr Name kResumeNotification = "resumeEvent";
inline constexpr Name kExitGameNotification = "kExitGameNotification";
inline constexpr Name kGameOverNotification = "kGameOverNotification";

// Control types and events of the input-control layer.
inline constexpr Name kControlTypeTouch = "kControlTypeTouch";
inline constexpr Name kControlTypeAccelerometer = "kControlTypeAccelerometer";
inline constexpr Name kControlTypeDPadAndButtons = "kControlTypeDPadAndButtons";
inline constexpr Name kControlEvent = "control";
inline constexpr Name kDPadEvent = "dPad";
inline constexpr Name kDPadAndButtonsEvent = "dPadAndButtons";

// Block types.
inline constexpr Name kBlockType1 = "kBlockType1";              // red
inline constexpr Name kBlockType2 = "kBlockType2";              // orange
inline constexpr Name kBlockType3 = "kBlockType3";              // green
inline constexpr Name kBlockType4 = "kBlockType4";              // blue
inline constexpr Name kBlockType5 = "kBlockType5";              // purple
inline constexpr Name kBlockType6 = "kBlockType6";              // aqua, never spawned
inline constexpr Name kDoubleBlockType1 = "kDoubleBlockType1";  // white double
inline constexpr Name kDoubleBlockType2 = "kDoubleBlockType2";  // black double
inline constexpr Name kTripleBlockType1 = "kTripleBlockType1";  // gold triple
inline constexpr Name kJokerType = "kJokerType";
inline constexpr Name kBrickType1 = "kBrickType1";  // purple brick
inline constexpr Name kBrickType2 = "kBrickType2";  // grey brick
inline constexpr Name kCapsuleType = "kCapsuleType";

using TypeList = std::vector<std::string>;

// The spawnable order: a wave spawns the first `blocksNumber` of these.
inline const TypeList kBlockTypes = {kBlockType1, kBlockType2,       kBlockType3,       kBlockType4,
                                     kBlockType5, kDoubleBlockType1, kDoubleBlockType2, kTripleBlockType1,
                                     kBrickType1, kBrickType2,       kCapsuleType};
inline const TypeList kSimpleBlockTypes = {kBlockType1, kBlockType2, kBlockType3,
                                           kBlockType4, kBlockType5, kBlockType6};
inline const TypeList kDoubleBlockTypes = {kDoubleBlockType1, kDoubleBlockType2};
inline const TypeList kStillBlockTypes = {kBrickType1, kBrickType2};

// True when `type` is one of `types`. An empty type (an empty cell) is in no list.
bool isTypeIn(const std::string& type, const TypeList& types);

// The empty cell: one shared record with no fields, compared by identity.
const engine::Table& kEmpty();
inline bool isEmptyCell(const engine::Value& cell) {
    return cell.isTable() && cell.asTable() == kEmpty();
}

}  // namespace game
