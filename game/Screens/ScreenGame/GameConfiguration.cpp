/*
 * Turns the stored mode and difficulty into the one shared record a new game reads, and holds the
 * fixed wave table that paces it. create() reads both settings and passes them to configure(),
 * which settles the mode first, then picks the level and its score bonus, and from these derives
 * the first wave and the clock. The record is a function-local static, so a new configuration
 * overwrites the one before it. The draw helpers keep no state: the caller supplies the draw.
 */
#include "game/Screens/ScreenGame/GameConfiguration.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "game/Constants.h"
#include "game/GameLevels.h"
#include "qvlibrary/core/QVGameLevelsManager.h"
#include "qvlibrary/core/QVSettingsFile.h"

namespace game {

namespace {

const std::vector<NumberChance> kLow = {{3, 70}, {4, 30}};
const std::vector<NumberChance> kLowFive = {{3, 70}, {4, 20}, {5, 10}};
// 67, not 67.5: these lists add up to 99.5, so a draw of 100 gives no number.
const std::vector<NumberChance> kUpToSix = {{3, 67}, {4, 20}, {5, 10}, {6, 2.5}};
// Adds up to 90: draws 91 to 100 give no number.
const std::vector<NumberChance> kWideNinety = {{3, 50}, {4, 25}, {5, 10}, {6, 5}};
const std::vector<NumberChance> kWide = {{3, 50}, {4, 25}, {5, 20}, {6, 5}};

// The capsule cap and the duration stay absent, so waves built here have no time limit and leave
// the cap to the board's default.
Wave makeWave(int colours, int goal, double numbered, std::vector<NumberChance> numbers, double capsules) {
    return Wave{.blocksNumber = colours,
                .goalScore = goal,
                .numberedBlocks = {.chance = numbered, .numbers = std::move(numbers)},
                .capsuleBlocks = {.chance = capsules}};
}

// The goals are an empty table, not a missing key, so a reader finds a table there for classic
// levels too.
engine::Table pseudoLevel(int initialWave) {
    return engine::Table{{"goals", engine::Table()}, {"initialWave", initialWave}};
}

// The stored mode, held to the two the game knows: anything else is played as classic.
std::string modeFrom(const engine::Value& stored, const std::string& previous) {
    // Nothing stored keeps the previous mode: classic before the first configure, afterwards the
    // mode of the last game configured.
    if (stored.isNil()) return previous;
    if (stored == kGameModeClassic || stored == kGameModeLevels) return stored.asText();
    engine::log::warning("WARNING : GameConfiguration : new - unknown game mode " + stored.describe() +
                         ", playing classic");
    return kGameModeClassic;
}

// The current level of the game-levels manager; level 1 when the current one does not exist.
engine::Table currentLevelRecord() {
    // Falls back in steps, from the current level to level 1 to the normal classic level, so the
    // caller gets a playable table even without a levels manager.
    if (auto manager = gameLevelsManager()) {
        if (auto level = manager->getLevel()) return *level;
        if (auto first = manager->getLevelForIndex(1)) {
            engine::log::warning(
                "WARNING : GameConfiguration : new - current level not found, playing level 1");
            return *first;
        }
    }
    engine::log::warning("WARNING : GameConfiguration : new - no levels to play, playing the classic level");
    return GameConfiguration::normalClassicLevel();
}

}  // namespace

// A chance of 100 is met by each draw from 1 to 100; one of 0.5 is met by none, since the lowest
// draw is 1.
bool chanceMet(double chance, int draw) {
    return chance > 0 && draw <= chance;
}

std::optional<int> numberForDraw(const NumberedBlocks& numbered, int draw) {
    double total = 0;
    for (const auto& entry : numbered.numbers) {
        // With weights 70, 20 and 10, a draw of 85 misses the first total (70) and meets the
        // second (90), giving the second number; a draw of 91 gives the third.
        total += entry.chance;
        if (entry.chance > 0 && draw <= total) return entry.number;
    }
    return std::nullopt;
}

const std::vector<Wave>& GameConfiguration::waves() {
    // Built once and not changed afterwards, so the pointers wave() returns stay valid. Rows are
    // found by position: a row added before the thirteenth would move the start of the hard
    // classic level, which is given as 13, the first wave with five colours.
    static const std::vector<Wave> table = {
        makeWave(4, 5000, 0, {}, 0),            // 1
        makeWave(4, 5000, 0, {}, 0),            // 2
        makeWave(4, 5000, 0, {}, 4),            // 3
        makeWave(4, 5000, 1, kLow, 8),          // 4
        makeWave(4, 5000, 2.5, kLow, 8),        // 5
        makeWave(4, 5000, 5, kLow, 12),         // 6
        makeWave(4, 5000, 5, kLow, 15),         // 7
        makeWave(4, 5000, 7.5, kLowFive, 8),    // 8
        makeWave(4, 5000, 7.5, kUpToSix, 8),    // 9
        makeWave(4, 10000, 5, kWideNinety, 8),  // 10
        makeWave(4, 10000, 5, kWide, 12),       // 11
        makeWave(4, 10000, 7.5, kWide, 12),     // 12
        makeWave(5, 5000, 0, {}, 0),            // 13
        makeWave(5, 5000, 0, {}, 4),            // 14
        makeWave(5, 5000, 0, {}, 8),            // 15
        makeWave(5, 5000, 0, {}, 12),           // 16
        makeWave(5, 5000, 2.5, kLow, 8),        // 17
        makeWave(5, 5000, 5, kLowFive, 8),      // 18
        makeWave(5, 5000, 7.5, kUpToSix, 8),    // 19
        makeWave(5, 5000, 5, kWideNinety, 8),   // 20
        makeWave(5, 5000, 5, kWide, 12),        // 21
        makeWave(5, 5000, 7.5, kWide, 12),      // 22
    };
    return table;
}

const Wave* GameConfiguration::wave(int index) {
    const auto& table = waves();
    // The index counts from 1 and the vector from 0: 1 gives the first row, 22 the last, while 0
    // and 23 give null.
    if (index < 1 || index > static_cast<int>(table.size())) return nullptr;
    return &table[static_cast<size_t>(index) - 1];
}

const engine::Table& GameConfiguration::normalClassicLevel() {
    static const engine::Table level = pseudoLevel(1);
    return level;
}

const engine::Table& GameConfiguration::hardClassicLevel() {
    static const engine::Table level = pseudoLevel(13);
    return level;
}

int GameConfiguration::firstWaveOf(const engine::Table& level) {
    engine::Value wave = level.get("initialWave");
    // The check for a finite number must come before the conversion to int, which is undefined for
    // NaN or infinity. Then 3.7 gives 3, 0 gives 1 and 40 gives 22.
    if (!wave.isNumber() || !std::isfinite(wave.asNumber())) return 1;
    const double last = static_cast<double>(waves().size());
    return static_cast<int>(std::clamp(std::floor(wave.asNumber()), 1.0, last));
}

GameConfiguration::GameConfiguration() : level(normalClassicLevel()) {}

GameConfiguration& GameConfiguration::current() {
    static GameConfiguration record;
    return record;
}

void GameConfiguration::resetForTests() {
    // Assigns into the same object, so references handed out earlier stay valid and now show the
    // defaults.
    current() = GameConfiguration();
}

GameConfiguration& GameConfiguration::create() {
    auto& record = current();
    record.configure(qv::QVSettings().read("currentGameMode"),
                     qv::QVSettings().read("currentGameDifficulty"));
    return record;
}

void GameConfiguration::configure(const engine::Value& storedMode, const engine::Value& storedDifficulty) {
    gameMode = modeFrom(storedMode, gameMode);
    // A difficulty is a text; a stored value of another kind counts as none.
    difficulty =
        storedDifficulty.isText() ? std::optional<std::string>(storedDifficulty.asText()) : std::nullopt;

    // Without a difficulty, the level and the difficulty bonus keep the values they had before
    // this call.
    if (difficulty) {
        if (gameMode == kGameModeLevels)
            level = currentLevelRecord();
        else
            level = *difficulty == kGameDifficultyHard ? hardClassicLevel() : normalClassicLevel();
        difficultyScoreBonus = *difficulty == kGameDifficultyHard ? 2 : 1;
    }
    firstWave = firstWaveOf(level);

    // Both clocks tick twice a second. Levels count up from 0; classic counts down from 120000, so
    // 240 ticks of 500 ms bring it to 0.
    gameChronometer = gameMode == kGameModeLevels
                          ? GameChronometer::Params{.tick = 500, .initialTime = 0}
                          : GameChronometer::Params{.tick = -500, .initialTime = 120000};
}

std::optional<std::string> GameConfiguration::highScoreCategoryForGameModeAndDifficulty(
    const std::string& mode, const std::optional<std::string>& difficulty) {
    // Classic plays the normal level for any difficulty but hard, yet a high-score category exists
    // just for medium and hard; other texts give none.
    if (mode != kGameModeClassic || !difficulty) return std::nullopt;
    if (*difficulty == kGameDifficultyMedium) return std::string(kHighScoreCategoryClassicNormal);
    if (*difficulty == kGameDifficultyHard) return std::string(kHighScoreCategoryClassicHard);
    return std::nullopt;
}

}  // namespace game
