/*
 * Runs one game from its configuration to its final score. The grid reports joined and removed
 * blocks through notifications; these change the score and the block counts, which are then
 * checked against the level's goals. The chronometer's events keep the time and can end the game,
 * while each frame checks the waves and runs the queued callbacks. Reaching the goals or running
 * out of time leads to finish(), which stops the moving parts, records the score once and
 * announces the result after a delay. Create the game through create(), as its handlers need a
 * shared pointer to it.
 */
#include "game/Screens/ScreenGame/Game.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "game/HighScoreManager.h"
#include "game/LevelManager.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenGame/GameShared.h"
#include "qvlibrary/core/QVCredits.h"
#include "qvlibrary/core/QVNotification.h"
#include "qvlibrary/core/QVScreenDimensions.h"

namespace game {

namespace {

// In ms. The alarm of a classic game sounds while the clock stands at or below this value.
constexpr double kAlarmTime = 5000;
constexpr double kObjectivesDelay = 900;
constexpr double kGameOverDelay = 1100;
constexpr int kMaxJoinSounds = 16;  // a sound for every even position below this

qv::QVNotification& centre() {
    return qv::QVNotification::shared();
}

// Anything but a table gives an empty list, and items that are not blocks are left out, so the
// handlers never meet a null block here.
std::vector<Game::BlockRef> blocksOf(const engine::Value& list) {
    std::vector<Game::BlockRef> out;
    if (!list.isTable()) return out;
    for (const auto& item : list.asTable().items())
        if (auto block = std::dynamic_pointer_cast<Block>(item.asObject())) out.push_back(block);
    return out;
}

void addCount(engine::Table& counts, const std::string& type, int64_t amount) {
    counts.set(type, counts.number(type) + static_cast<double>(amount));
}

// Loaded with the module in the original layout: the high-score maps exist before any game ends.
struct HighScoresReady {
    HighScoresReady() { HighScoreManager::init(); }
};

}  // namespace

std::shared_ptr<Game> Game::create(const GameConfiguration& configuration) {
    static HighScoresReady ready;
    std::shared_ptr<Game> game(new Game());
    // Both calls need the shared pointer that now owns the game, so they cannot move into the
    // constructor. Observers are registered after init(), so notifications sent during the set-up
    // do not reach this game.
    game->init(configuration);
    game->addEventListeners();
    return game;
}

Game::~Game() {
    // Observers and listeners go first, so that stopping the grid and the clock cannot call back
    // into a game that is being destroyed.
    notifications_.clear();
    frame_.disconnect();
    clock_.disconnect();
    if (grid) grid->stop();
    if (chronometer) chronometer->stop();
}

std::weak_ptr<Game> Game::weakSelf() {
    return std::static_pointer_cast<Game>(shared_from_this());
}

void Game::init(const GameConfiguration& configuration) {
    makeDisplay();
    cameraGroup = engine::Group::create();
    insert(cameraGroup);

    level = configuration.level;
    waves = GameConfiguration::waves();
    mode = configuration.gameMode;
    difficulty = configuration.difficulty;
    levelScoreBonus = configuration.levelScoreBonus;
    difficultyScoreBonus = configuration.difficultyScoreBonus;
    firstWave_ = configuration.firstWave;

    GridParams params{.dimensions = {.columns = configuration.gridDimensions.columns,
                                     .rows = configuration.gridDimensions.rows,
                                     .columnsOffset = 0,
                                     .rowsOffset = configuration.gridDimensions.rowsOffset},
                      .blockSize = configuration.blockSize,
                      .blockTypes = kSimpleBlockTypes};
    if (auto layout = level.table("gridConfiguration")) params.initialConfiguration = *layout;
    grid = Grid::create(params);
    cameraGroup->insert(grid);
    // Placed by the centre of its bounds, taken while it holds no block yet.
    const engine::Bounds bounds = grid->contentBounds();
    // The grid is moved by the distance between its present centre and the target, so its own
    // anchor does not matter. With centerY() 240 and origin.y 200, y changes by 240 - 110 - 200 =
    // -70, which puts the centre at 130.
    const engine::Point origin = cameraGroup->contentToLocal(bounds.center().x, bounds.center().y);
    grid->x += qv::centerX() - origin.x;
    grid->y += qv::centerY() - 110 - origin.y;

    makeJokerButton();
    updateJokerButton();

    chronometer = GameChronometer::create(configuration.gameChronometer);
    // The chronometer must exist by now, because resetVariables() resets it and reads its time.
    resetVariables();
    chronometer->start();
    grid->init();
    listen();
}

void Game::addEventListeners() {
    // A second call does nothing; registering twice would score each join twice.
    if (!notifications_.empty()) return;
    auto self = std::static_pointer_cast<Game>(shared_from_this());
    auto add = [&](const char* name, std::function<void(Game&, const engine::ValueList&)> fn) {
        notifications_.push_back(centre().registerObserver<Game>(
            name, self,
            [fn](Game& game, qv::QVNotification&, const engine::ValueList& values) { fn(game, values); }));
    };
    // The values are the joined blocks and the last block. Without a last block the join still
    // scores, but no points animation is made.
    add(kGridJoinedBlocksNotification, [](Game& g, const engine::ValueList& v) {
        const auto blocks = blocksOf(v.empty() ? engine::Value() : v[0]);
        auto last = v.size() > 1 ? std::dynamic_pointer_cast<Block>(v[1].asObject()) : nullptr;
        g.joinedBlocks(blocks, last);
    });
    add(kGridRemovedBlocksNotification, [](Game& g, const engine::ValueList& v) {
        g.removedBlocks(blocksOf(v.empty() ? engine::Value() : v[0]));
    });
    add(kGridUpdateNotification, [](Game&, const engine::ValueList&) {});
    add(kGridAddedJokerBlockNotification, [](Game& g, const engine::ValueList&) {
        // The credit is taken once the grid has reported the joker as added, and the button is
        // refreshed after that so it follows the new balance.
        qv::QVCredits::shared().removeCredits(kCreditJoker);
        g.updateJokerButton();
    });
    add(kPauseNotification, [](Game& g, const engine::ValueList&) { g.pause(); });
    add(kResumeNotification, [](Game& g, const engine::ValueList&) { g.resume(); });
    add(kRestartNotification, [](Game& g, const engine::ValueList&) { g.restart(); });
}

void Game::removeEventListeners() {
    notifications_.clear();
}

void Game::notify(const char* name, const engine::ValueList& values) {
    centre().notify(name, values);
}

void Game::listen() {
    std::weak_ptr<Game> weak = weakSelf();
    // The two checks let listen() be called again without doubling a handler. The listeners hold
    // the game weakly, so they do not keep it alive.
    if (!frame_.connected())
        frame_ = engine::runtime().addFrameListener([weak](const engine::Table&) {
            if (auto game = weak.lock()) game->onFrame();
        });
    if (!clock_.connected())
        clock_ = engine::runtime().addEventListener(kChronometerEvent, [weak](const engine::Table& event) {
            if (auto game = weak.lock()) game->onChronometer(event);
        });
}

void Game::stopListening() {
    // The queue stands still without frames: callbacks left in queue_ do not run until listen()
    // connects again.
    frame_.disconnect();
    clock_.disconnect();
}

// ---------------------------------------------------------------- reset and waves

void Game::resetVariables() {
    scoreCurrent = 0;
    blocksCount = 0;
    maxCombo = 0;
    typeBlocksCount = engine::Table();
    notify(kBlocksCountResetNotification);
    // The clock is reset before its time is read, and score and time are both set before
    // resetWaves(), because setWave() takes them as a wave's starting point.
    chronometer->reset();
    timeCurrent = chronometer->time();
    scoreCurrent = 0;
    notify(kScoreChangedNotification, {scoreCurrent});
    resetWaves();
    notify(kScoreChangedNotification, {scoreCurrent});
}

void Game::setWave(int index) {
    if (index < 1 || waves.empty()) return;
    // An index past the last wave sets the current wave again with fresh starting values: with 5
    // waves and waveIndex 5, index 6 becomes 5.
    if (index > static_cast<int>(waves.size()))
        index = std::clamp(waveIndex, 1, static_cast<int>(waves.size()));
    wave = waves[static_cast<size_t>(index) - 1];
    waveIndex = index;
    waveInitialScore = scoreCurrent;
    waveInitialTime = timeCurrent;
    blocks = wave.blocksNumber;
    if (!grid) return;
    grid->numberedBlocks = wave.numberedBlocks;
    grid->capsuleBlocks = wave.capsuleBlocks;
    // The grid gets the first n entries of kBlockTypes. The clamp keeps that range inside the list
    // for a negative or too large blocksNumber.
    const size_t n =
        static_cast<size_t>(std::clamp(wave.blocksNumber, 0, static_cast<int>(kBlockTypes.size())));
    grid->blockTypes = TypeList(kBlockTypes.begin(), kBlockTypes.begin() + static_cast<std::ptrdiff_t>(n));
}

void Game::updateWaves() {
    if (waveIndex < 1) return;
    // Progress is measured from the start of the wave: one begun at 1000 points with a goal of 500
    // is passed at 1500. The elapsed time is taken as an absolute value, so the clock may count up
    // or down; a wave without a duration ends by score alone.
    if (scoreCurrent - waveInitialScore >= wave.goalScore)
        increaseWave();
    else if (wave.duration && std::fabs(timeCurrent - waveInitialTime) > *wave.duration)
        increaseWave();
}

// ---------------------------------------------------------------- scoring

int64_t Game::typeCount(const std::string& type) const {
    return static_cast<int64_t>(typeBlocksCount.number(type));
}

void Game::joinedBlocks(const std::vector<BlockRef>& list, const BlockRef& lastBlock) {
    const int64_t n = static_cast<int64_t>(list.size());
    // A join needs at least three blocks. A shorter one still counts in maxCombo and blocksCount,
    // but not in the counts per type.
    const bool good = n > 2;
    maxCombo = std::max(maxCombo, n);

    double P = 0, I = 0, E = 0, bonusTime = 0;
    std::weak_ptr<Game> weak = weakSelf();
    for (int64_t i = 1; i <= n; ++i) {
        const Block& b = *list[static_cast<size_t>(i) - 1];
        if (good) addCount(typeBlocksCount, b.type(), 1);
        // The three maxima are taken separately and may come from different blocks, while the
        // bonus time is a sum over the list.
        P = std::max(P, b.points());
        I = std::max(I, b.pointIncrement());
        E = std::max(E, b.pointExtra());
        bonusTime += b.time();
        // Positions 2, 4 and so on up to 14 sound after 50, 100 and up to 350 ms, so even a very
        // long join plays at most seven sounds.
        if (i % 2 == 0 && i < kMaxJoinSounds)
            timers_.startTimer(25.0 * static_cast<double>(i), [good] {
                if (good)
                    playGameSound(kGoodJoinSound, 1);
                else
                    playGameSound(kBadJoinSound, 0.4);
            });
    }
    double points;
    if (good) {
        // Five red blocks give 100 + 2 x 100 + 2 x 50 = 400. Three red blocks and a white one give
        // 500 + 100 + 200 = 800, as the white block supplies the highest points and extra.
        points = P + static_cast<double>(n - 3) * I + static_cast<double>(n - 3) * E;
    } else {
        // A join that is too short costs the highest increment, 100 for two red blocks, and can
        // take the score below zero.
        points = -I;
        bonusTime = 0;
    }
    blocksCount += n;

    if (mode == kGameModeClassic)
        nextFrame([weak, bonusTime] {
            if (auto game = weak.lock()) game->chronometer->increaseTime(bonusTime);
            return false;
        });
    if (lastBlock) makePointsAnimation(points, bonusTime, *lastBlock);

    scoreCurrent += points;
    notify(kScoreChangedNotification, {scoreCurrent});
    checkLevelGoals();
    // The counts go out on the next frame and are read at that moment, so they include blocks
    // counted in between.
    nextFrame([weak] {
        if (auto game = weak.lock()) game->notify(kBlocksCountChangedNotification, {game->typeBlocksCount});
        return false;
    });
}

// Removed blocks score their own points, with no gain for length and no bonus time: two red blocks
// and a white one give 100 + 100 + 500 = 700.
void Game::removedBlocks(const std::vector<BlockRef>& list) {
    blocksCount += static_cast<int64_t>(list.size());
    double points = 0;
    for (const auto& b : list) {
        addCount(typeBlocksCount, b->type(), 1);
        points += b->points();
    }
    scoreCurrent += points;
    notify(kScoreChangedNotification, {scoreCurrent});
    checkLevelGoals();
    std::weak_ptr<Game> weak = weakSelf();
    nextFrame([weak] {
        if (auto game = weak.lock()) game->notify(kBlocksCountChangedNotification, {game->typeBlocksCount});
        return false;
    });
}

void Game::checkLevelGoals() {
    // Once the game has ended its end-of-game timer must not be replaced by another finish.
    if (finished_) return;
    const auto goals = level.table("goals");
    if (!goals || goals->length() == 0) return;
    for (const auto& goal : goals->items()) {
        const engine::Table g = goal.asTable();
        // Each goal has to be met, so the first type whose count is still short ends the check.
        if (g.number("value") > static_cast<double>(typeCount(g.text("type")))) return;
    }
    // The grid stops listening as soon as the goals are met, while the game itself ends 900 ms
    // later.
    grid->removeEventListeners();
    std::weak_ptr<Game> weak = weakSelf();
    timers_.startTimer(kDispatchGameOverTimer, kObjectivesDelay, [weak] {
        if (auto game = weak.lock()) game->finish(false);
    });
    notify(kObjectivesCompleteNotification);
}

// ---------------------------------------------------------------- clock and frames

void Game::onChronometer(const engine::Table& event) {
    // Only the game's own clock: another chronometer running meanwhile must not end the game.
    if (!chronometer || event.get("target") != engine::Value(chronometer->target())) return;
    const std::string phase = event.text("phase");
    if (phase == "tick" || phase == "setTime") {
        setTimeCurrent(event.number("time"));
    } else if (phase == "timeUp") {
        playGameSound(kGameOverSound);
        finish(false);
    }
}

void Game::setTimeCurrent(double time) {
    // Climbing back above the limit, for example through bonus time, silences the alarm and arms
    // it again. Below the limit timeUpAlert stays set, so later ticks leave the running timer
    // alone.
    if (time > kAlarmTime) {
        timeUpAlert = false;
        stopGameSound(kTimeUpSound);
        timers_.stopTimer(kTickSoundTimer);
    } else if (mode == kGameModeClassic && !timeUpAlert) {
        timeUpAlert = true;
        timers_.startTimer(
            kTickSoundTimer, 1000, [] { playGameSound(kTimeUpSound); }, 0);
    }
    timeCurrent = time;
}

// A callback that returns true stays queued for the following frame; one that returns false is
// dropped after its run.
void Game::nextFrame(FrameCallback callback) {
    queue_.push_back(std::move(callback));
}

void Game::onFrame() {
    // A callback may release the last other reference to the game; this one keeps the members
    // valid until the method ends.
    auto keepAlive = std::static_pointer_cast<Game>(shared_from_this());
    updateWaves();
    // What is queued while the queue runs waits for the next frame.
    std::vector<FrameCallback> running = std::exchange(queue_, {});
    std::vector<FrameCallback> kept;
    for (auto& callback : running)
        if (callback && callback()) kept.push_back(std::move(callback));
    // Callbacks that stay are placed ahead of those queued during the run, which keeps the order
    // in which they were added.
    kept.insert(kept.end(), std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_ = std::move(kept);
}

// ---------------------------------------------------------------- the end

void Game::finish(bool silent) {
    // The stopping comes before the check of finished_, so a repeated call still halts the game.
    // It also cancels a game-over notification that is waiting in timers_.
    stopGameSound(kTimeUpSound);
    timers_.stopAllTimers();
    stopListening();
    tweens_.cancelAllTransitions();
    if (grid) grid->stop();
    if (chronometer) chronometer->stop();
    engine::input::router().setFocus(nullptr);

    // A game is recorded once: the scene's silent finish after a game that already ended must
    // neither post the score again nor add it twice to the running sum.
    if (finished_) return;
    finished_ = true;

    // With a score of 2000, level 3 and a level bonus of 0.1 the bonus is 600; a difficulty bonus
    // of 1.5 then makes the total 1.5 x 2600 = 3900.
    const double levelBonus =
        scoreCurrent * static_cast<double>(LevelManager::getCurrentLevel()) * levelScoreBonus;
    const double totalScore = difficultyScoreBonus * (scoreCurrent + levelBonus);
    double highScore = 0;
    if (auto category = GameConfiguration::highScoreCategoryForGameModeAndDifficulty(mode, difficulty)) {
        // The total is stored before the high score is read back, so the value announced takes
        // this game into account. Without a category nothing is stored and highScore stays 0.
        HighScoreManager::setHighScoreForCategory(*category, totalScore);
        highScore = HighScoreManager::getHighScoreForCategory(*category);
        HighScoreManager::addAccumulatedScoreToCategory(totalScore, mode);
    }
    if (mode == kGameModeLevels)
        logAnalyticsEvent("game finish - " + mode + " - " + std::to_string(waveIndex));
    else
        logAnalyticsEvent("game finish - " + mode);

    // By now a silent finish has been recorded and logged like any other; it just skips the
    // announcement.
    if (silent) return;
    // Receivers get these by position. Score, time and combo are fixed here, while entry 8 is a
    // gap that the timer fills in its own copy of the list, hence the mutable lambda.
    engine::ValueList values = {mode,        scoreCurrent, levelBonus,  totalScore,      highScore,
                                timeCurrent, maxCombo,     blocksCount, engine::Value(), engine::Value()};
    std::weak_ptr<Game> weak = weakSelf();
    timers_.startTimer(kDispatchGameOverTimer, kGameOverDelay, [weak, values]() mutable {
        auto game = weak.lock();
        if (!game) return;
        values[8] = game->typeBlocksCount;  // the map as it stands when the notification goes out
        game->notify(kGameOverNotification, values);
    });
}

}  // namespace game
