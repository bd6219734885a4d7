#pragma once
// The configuration of the game about to start, built from the mode and difficulty the game-modes
// screen stored, and the 22 waves that pace every game. Holds data only; draws nothing.

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "game/Screens/ScreenGame/GameChronometer.h"

namespace game {

// Candidate number of a numbered block and its weight in percent.
struct NumberChance {
    int number = 0;
    double chance = 0;
};

struct NumberedBlocks {
    double chance = 0;  // percent of spawned colour blocks that carry a number (may be fractional)
    std::vector<NumberChance> numbers{};
};

struct CapsuleBlocks {
    double chance = 0;  // percent of spawns that are capsules
    std::optional<int> maxNumber =
        std::nullopt;  // most capsules on the board at once; the board uses 6 when absent
};

struct Wave {
    int blocksNumber = 4;  // spawn colours: the first blocksNumber entries of kBlockTypes
    int goalScore = 0;     // points to gain within the wave before the next one begins
    NumberedBlocks numberedBlocks{};
    CapsuleBlocks capsuleBlocks{};
    std::optional<double> duration =
        std::nullopt;  // ms; when present the wave also ends once the clock moved more
};

// A chance in percent is met when a whole draw from 1 to 100 is at most it, so 2.5 acts as 2.
bool chanceMet(double chance, int draw);

// The number a numbered block carries for a number draw from 1 to 100: the first entry of weight
// above 0 whose running total of weights reaches the draw; none when the total stays below it.
std::optional<int> numberForDraw(const NumberedBlocks& numbered, int draw);

struct GridDimensions {
    int columns = 8;
    int rows = 8;
    int rowsOffset = 8;  // hidden spawn rows above the visible ones
};

struct BlockSize {
    double width = 37;
    double height = 37;
};

class GameConfiguration {
  public:
    std::string gameMode = "kGameModeClassic";
    std::optional<std::string> difficulty = std::nullopt;  // absent when none is stored
    GameChronometer::Params gameChronometer = {.tick = -500, .initialTime = 120000};
    GridDimensions gridDimensions;
    BlockSize blockSize;
    engine::Table level{};  // the level being played: a classic pseudo-level or the current level
    int firstWave = 1;      // level.initialWave, held within the wave table
    double levelScoreBonus = 0.01;
    double difficultyScoreBonus = 1;

    // The 22 waves in order; index 0 here is wave 1.
    static const std::vector<Wave>& waves();
    // Wave i (1-based) of the table, or none outside it.
    static const Wave* wave(int index);

    // Configures the module's one record for the game about to start from the stored
    // "currentGameMode" and "currentGameDifficulty", and returns it. Every call returns the same
    // record; a caller holds it only for the game at hand.
    static GameConfiguration& create();
    // The record as last configured.
    static GameConfiguration& current();
    // Puts the record back to its state before the first configure (for a fresh start in tests).
    static void resetForTests();

    // The high-score category of a game, or none: classic normal and classic hard only.
    static std::optional<std::string> highScoreCategoryForGameModeAndDifficulty(
        const std::string& mode, const std::optional<std::string>& difficulty);

    // The two classic pseudo-levels, shared by every classic game: no goals, no bricks, no lock.
    static const engine::Table& normalClassicLevel();
    static const engine::Table& hardClassicLevel();

    // The wave a level starts with, held within the wave table (1 when the level gives none).
    static int firstWaveOf(const engine::Table& level);

  private:
    GameConfiguration();
    void configure(const engine::Value& storedMode, const engine::Value& storedDifficulty);
};

}  // namespace game
