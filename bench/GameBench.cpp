// The headless whole game: the real start-up, the real game scene and a seeded bot (GameBot.h)
// that plays full games through touches on the virtual clock. Each frame is timed in two parts:
// the update (one runtime step: input, timers, tweens, frame listeners) and the drawing (the
// headless backend's frame, SDL's software renderer at window scale 2, 640 x 960). Drawing costs
// a hundred updates and changes nothing in the game, so one frame in kDrawEvery is drawn and
// timed: the samples spread evenly over the whole game, and a run stays short. Reported as
// counters:
//   update_med_us, update_p99_us   over every frame of play
//   draw_med_us, draw_p99_us       over the drawn frames
//   frame_p50_us, frame_p99_us     the whole frame (update plus drawing) of the drawn frames
//   floor_med_us                   the same frames' rectangles drawn again with SDL's plain
//                                  primitives (DrawFloor.h), right after each drawn frame
//   ratio_frame_to_floor           the drawn frames' drawing time over their floor's
//   startup_ms (backend_ms + library_ms + first_frame_ms)     once per process
//   peak_rss_MiB                                              getrusage's ru_maxrss
//
// The run starts on a blank screen of its own instead of the home screen and goes from there
// into the game with the lobby's cross-fade. The game leaves by its own way (game over, 1.1 s
// later, into the game-over screen, a blank stand-in while that screen is not registered), and
// the next game starts from there. A classic game whose bonus time would let it run on is cut
// short through its clock (see kMaxPlayMs); the counter cut_off says how many were.
// The assets are looked for in PLIMMETS_RESOURCES or beside the binary's folder (a build tree).
//
//   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy build/<dir>/bench/plimmets_bench
//       --benchmark_filter=BM_Game

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/DrawFloor.h"
#include "bench/GameBot.h"
#include "engine/audio/AudioBackend.h"
#include "engine/backend/Backend.h"
#include "engine/core/Random.h"
#include "engine/display/Display.h"
#include "engine/display/DrawContext.h"
#include "engine/display/Sprite.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Paths.h"
#include "game/Constants.h"
#include "game/GameLevels.h"
#include "game/Screens/ScreenGame/ScreenGame.h"
#include "game/Startup.h"
#include "qvlibrary/core/QVGameLevelsManager.h"
#include "qvlibrary/core/QVNotification.h"
#include "qvlibrary/core/QVSettingsFile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using engine::input::TouchPhase;

constexpr uint64_t kSeed = 20261227;
constexpr const char* kStartScreen = "gamebench.Start";
// A level with bricks and capsules: goals of two colours and five capsules collected.
constexpr int kBenchLevel = 32;
constexpr int64_t kDrawEvery = 6;
constexpr int kWindowScale = 2;  // of 320 x 480, as the game shows on a tablet or a desktop
// The bot earns bonus time faster than the clock takes it, so a classic game past this (virtual
// time) is brought to its time-up with half a second left; a level the bot cannot finish is
// ended here. A run stays bounded either way.
constexpr double kMaxPlayMs = 150000;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string resourceRoot() {
    std::vector<fs::path> candidates;
    if (const char* env = std::getenv("PLIMMETS_RESOURCES")) candidates.emplace_back(env);
    const fs::path here = engine::paths().resources();
    candidates.push_back(here);
    candidates.push_back(here.parent_path());
    for (const auto& c : candidates)
        if (fs::exists(c / "assets" / "ScreenGame" / "Blocks-sheet.png")) return c.string();
    return here.string();
}

double peakRssMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

// The nearest-rank percentile of samples (sorted in place).
double percentile(std::vector<double>& samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const size_t rank = static_cast<size_t>(p / 100.0 * static_cast<double>(samples.size()) + 0.5);
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

// The process's one application, brought up as the binary does it headless, but with the
// drawing taken out of the frame so that update and drawing are timed apart. Made once: the
// library loads once per process.
class World {
  public:
    static World& get() {
        static World* world = new World();  // left to the process's end with the engine's globals
        return *world;
    }

    double backendMs = 0, libraryMs = 0, firstFrameMs = 0;

    // One frame; the update is timed on every frame, the drawing on one in kDrawEvery. The
    // samples are kept only while `record` is set.
    void frame(bool record) {
        const auto t0 = Clock::now();
        engine::runtime().advanceFrames(1);
        const auto t1 = Clock::now();
        const double update = std::chrono::duration<double, std::micro>(t1 - t0).count();
        if (record) updateUs.push_back(update);
        if (engine::runtime().frameCount() % kDrawEvery) return;
        calls_.clear();
        if (record) backend_->drawContext().record(&calls_);
        const auto t2 = Clock::now();
        backend_->drawFrame();
        const double draw = std::chrono::duration<double, std::micro>(Clock::now() - t2).count();
        backend_->drawContext().record(nullptr);
        if (!record) return;
        drawUs.push_back(draw);
        frameUs.push_back(update + draw);
        floor_->prepare(calls_);
        floorUs.push_back(floor_->replay());
    }

    // Waits for a change of scene to finish; false when it does not within a few seconds.
    bool settleScene(const std::string& name) {
        for (int i = 0; i < 600; ++i) {
            if (!engine::sceneManager().isChanging() && engine::sceneManager().currentSceneName() == name)
                return true;
            frame(false);
        }
        return false;
    }

    // Into the game scene as the game-modes screen does it.
    std::shared_ptr<game::ScreenGame> enterGame(const char* mode, const char* difficulty,
                                                const engine::SceneOptions& options) {
        qv::QVSettings().write("currentGameMode", mode);
        qv::QVSettings().write("currentGameDifficulty", difficulty);
        if (!engine::sceneManager().gotoScene(game::gameScreenModule, options)) return nullptr;
        return std::dynamic_pointer_cast<game::ScreenGame>(
            engine::sceneManager().getScene(game::gameScreenModule));
    }

    std::vector<double> updateUs, drawUs, frameUs, floorUs;

    void clearSamples() {
        updateUs.clear();
        drawUs.clear();
        frameUs.clear();
        floorUs.clear();
    }

  private:
    World() {
        std::string pattern = (fs::temp_directory_path() / "plimmets-gamebench-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder_ = pattern;
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(get().folder_, ignored);
        });

        // The backend, as the application runner opens it.
        auto t = Clock::now();
        engine::paths().setDocuments((folder_ / "documents").string());
        engine::paths().setTemporary((folder_ / "temporary").string());
        engine::paths().setResources(resourceRoot());
        engine::random().seed(kSeed);
        engine::display().setResourceDirectory(engine::paths().resources());
        engine::Runtime& rt = engine::Runtime::reset();
        backend_ = engine::Backend::create({.headless = true,
                                            .windowWidth = 320 * kWindowScale,
                                            .windowHeight = 480 * kWindowScale,
                                            .clock = &rt.clock()});
        if (!backend_) std::abort();
        floor_ =
            std::make_unique<bench::DrawFloor>(backend_->renderer(), 320 * kWindowScale, 480 * kWindowScale);
        engine::audio::setBackend(engine::audio::createAudioBackend(true));
        engine::input::router().setRoot(backend_->stageRef());
        engine::sceneManager().setRoot(backend_->stageRef());
        engine::input::router().attachToRuntime();
        sprites_ = engine::runSpritesOnFrames(rt);
        backendMs = msSince(t);

        // The library's configuration and loader, the levels and the scenes.
        t = Clock::now();
        engine::sceneManager().registerScene(kStartScreen, engine::sceneManager().newScene());
        game::startup({.firstScreen = kStartScreen, .seed = kSeed});
        auto& scenes = engine::sceneManager();
        if (!scenes.hasScene(game::gameOverScreenModule))
            scenes.registerScene(game::gameOverScreenModule, scenes.newScene());
        libraryMs = msSince(t);

        // The game scene's first frame: its sheets, sounds and the full board.
        t = Clock::now();
        enterGame(game::kGameModeClassic, game::kGameDifficultyMedium, {});
        engine::runtime().advanceFrames(1);
        backend_->drawFrame();
        firstFrameMs = msSince(t);
        scenes.gotoScene(kStartScreen);
        settleScene(kStartScreen);
    }

    fs::path folder_;
    std::unique_ptr<engine::Backend> backend_;
    std::unique_ptr<bench::DrawFloor> floor_;
    std::vector<engine::DrawCall> calls_;
    engine::Connection sprites_;
};

struct GameResult {
    bool reachedGameOver = false;
    bool cutOff = false;
    int64_t frames = 0;
    int64_t joins = 0;
    double botMs = 0;  // choosing paths, outside the frames
    double score = 0;
    double playedMs = 0;
};

// The level's goals not met yet.
std::vector<std::string> openGoals(const game::Game& g) {
    std::vector<std::string> open;
    if (auto goals = g.level.table("goals"))
        for (const auto& goal : goals->items()) {
            const engine::Table t = goal.asTable();
            if (t.number("value") > static_cast<double>(g.typeCount(t.text("type"))))
                open.push_back(t.text("type"));
        }
    return open;
}

// One whole game: from the lobby's cross-fade into the game to the game-over screen. The bot
// starts a path whenever the board has settled and traces it one touch event per frame.
GameResult playGame(const char* mode, uint64_t seed) {
    World& world = World::get();
    engine::random().seed(seed);
    GameResult result;
    auto screen = world.enterGame(mode, game::kGameDifficultyMedium, {.effect = "crossFade", .time = 300});
    if (!screen || !world.settleScene(game::gameScreenModule) || !screen->game()) return result;
    auto g = screen->game();
    auto& grid = *g->grid;

    // Joins as the board reports them: the proof that the bot's touches play the game.
    engine::Connection joined = qv::QVNotification::shared().registerCallback(
        game::kGridJoinedBlocksNotification,
        [&result](qv::QVNotification&, const engine::ValueList&) { ++result.joins; });
    gamebench::GameBot bot;
    std::deque<engine::input::TouchEvent> touches;
    const double start = engine::runtime().frameTime();
    while (!g->isFinished()) {
        result.playedMs = engine::runtime().frameTime() - start;
        if (result.playedMs > kMaxPlayMs && !result.cutOff) {
            result.cutOff = true;
            if (g->mode == game::kGameModeClassic)
                g->chronometer->setTime(500);
            else
                g->finish(false);
        }
        if (touches.empty() && !result.cutOff && grid.listening() && grid.isSettled() && !g->isPaused()) {
            const auto t = Clock::now();
            const auto path = bot.choosePath(
                grid, g->mode == game::kGameModeLevels ? openGoals(*g) : std::vector<std::string>{});
            result.botMs += msSince(t);
            for (size_t i = 0; i < path.size(); ++i) {
                const auto& b = *path[i];
                const engine::Point p =
                    grid.localToContent(b.x + b.size().width / 2, b.y + b.size().height / 2);
                engine::input::TouchEvent e;
                e.phase = i == 0 ? TouchPhase::began : TouchPhase::moved;
                e.x = p.x;
                e.y = p.y;
                touches.push_back(e);
                if (i + 1 == path.size()) {
                    e.phase = TouchPhase::ended;
                    touches.push_back(e);
                }
            }
        }
        if (!touches.empty()) {
            engine::input::router().inject(touches.front());
            touches.pop_front();
        }
        world.frame(true);
        ++result.frames;
    }
    result.score = g->scoreCurrent;
    // The game-over values go out 1100 ms after the end, then the cross-fade.
    result.reachedGameOver = world.settleScene(game::gameOverScreenModule);
    return result;
}

void report(benchmark::State& state, const std::vector<GameResult>& games) {
    World& world = World::get();
    int64_t frames = 0, joins = 0, cutOff = 0;
    double score = 0, played = 0, bot = 0;
    for (const auto& g : games) {
        bot += g.botMs;
        frames += g.frames;
        joins += g.joins;
        cutOff += g.cutOff;
        score += g.score;
        played += g.playedMs;
    }
    const double n = games.empty() ? 1 : static_cast<double>(games.size());
    state.counters["update_med_us"] = percentile(world.updateUs, 50);
    state.counters["update_p99_us"] = percentile(world.updateUs, 99);
    double drawn = 0, floor = 0;
    for (double d : world.drawUs) drawn += d;
    for (double f : world.floorUs) floor += f;
    state.counters["ratio_frame_to_floor"] = floor > 0 ? drawn / floor : 0;
    state.counters["floor_med_us"] = percentile(world.floorUs, 50);
    state.counters["draw_med_us"] = percentile(world.drawUs, 50);
    state.counters["draw_p99_us"] = percentile(world.drawUs, 99);
    state.counters["frame_p50_us"] = percentile(world.frameUs, 50);
    state.counters["frame_p99_us"] = percentile(world.frameUs, 99);
    state.counters["frames"] = static_cast<double>(frames) / n;
    state.counters["joins"] = static_cast<double>(joins) / n;
    state.counters["score"] = score / n;
    state.counters["played_s"] = played / n / 1000.0;
    state.counters["bot_ms"] = bot / n;
    state.counters["cut_off"] = static_cast<double>(cutOff);
    state.counters["startup_ms"] = world.backendMs + world.libraryMs + world.firstFrameMs;
    state.counters["peak_rss_MiB"] = peakRssMiB();
    for (const auto& g : games)
        if (!g.reachedGameOver || g.joins == 0) {
            state.SkipWithError("a game did not play through to the game-over screen");
            break;
        }
}

void BM_GameStartup(benchmark::State& state) {
    World& world = World::get();  // the first use brings the application up
    for (auto _ : state)
        state.SetIterationTime((world.backendMs + world.libraryMs + world.firstFrameMs) / 1000.0);
    state.counters["backend_ms"] = world.backendMs;
    state.counters["library_ms"] = world.libraryMs;
    state.counters["first_frame_ms"] = world.firstFrameMs;
    state.counters["startup_ms"] = world.backendMs + world.libraryMs + world.firstFrameMs;
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

void BM_GameClassic(benchmark::State& state) {
    World& world = World::get();
    world.clearSamples();
    std::vector<GameResult> games;
    uint64_t seed = kSeed;
    for (auto _ : state) games.push_back(playGame(game::kGameModeClassic, ++seed));
    report(state, games);
}

void BM_GameLevel(benchmark::State& state) {
    World& world = World::get();
    world.clearSamples();
    std::vector<GameResult> games;
    for (auto _ : state) {
        state.PauseTiming();
        if (auto manager = game::gameLevelsManager()) manager->setLevel(kBenchLevel);
        state.ResumeTiming();
        games.push_back(playGame(game::kGameModeLevels, kSeed + 100));
    }
    report(state, games);
    state.counters["level"] = kBenchLevel;
}

}  // namespace

BENCHMARK(BM_GameStartup)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameClassic)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameLevel)->Iterations(1)->Unit(benchmark::kMillisecond);
