#pragma once
// The monkey: a seeded player that no script foresaw. Before every frame it reads the live
// display tree and, when its last gesture is done, picks the next one: a tap biased to the
// controls a touch would reach now, a drag over the board along blocks of one type, a swipe, a
// stray tap, the back key, a suspend and resume, a push (of a few words, a link, or a text far
// too long for any screen), or a pause. Its input goes onto the backend's event queue, where the
// platform's would; the device's push token arrives once, early on, as the platform's would.
//
// It also watches for a stuck game: no change of screen and no touch reaching a control or the
// board for kStuckMs of game time while the screen shows controls.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/display/Group.h"
#include "tests/monkey/LiveTree.h"

namespace monkey {

inline constexpr double kStuckMs = 30000;

struct MonkeyParams {
    uint64_t seed = 1;
    std::shared_ptr<engine::Group> stage;
    std::function<void(const std::string&)> log = {};  // each gesture, for a replay's reader
};

class Monkey {
  public:
    explicit Monkey(MonkeyParams params);

    // Pushes what is due before the next frame.
    void beforeFrame();
    // Ends a suspension still under way (before the run quits).
    void wakeUp();

    // Empty while all is well; otherwise what looks stuck.
    const std::string& stuck() const { return stuck_; }
    // "scene" or "scene+overlay" of every screen seen.
    const std::set<std::string>& screensSeen() const { return seen_; }
    int64_t gestures() const { return gestures_; }

  private:
    struct Step {
        int64_t frame;
        enum Kind { press, move, release, keyDown, keyUp, suspend, resume, push, deviceToken } kind;
        engine::Point at{};
        std::string text{};  // a push's text, the device token
    };

    void decide(const LiveTree& tree);
    void tapControl(const LiveTree& tree);
    void tapAnywhere(const LiveTree& tree);
    void dragOverBoard(const LiveTree& tree);
    void swipe(const LiveTree& tree);
    void bringIn(const LiveTree& tree, const Control& control);
    static engine::Point bringInStart(const Control& control);
    void drag(const LiveTree& tree, engine::Point from, engine::Point to);
    size_t pick(const std::vector<double>& weights);  // an index, drawn by the weights
    void backKey();
    void suspendAndResume();
    void push();
    void idle(int64_t from, int64_t to);
    void watch(const LiveTree& tree, const std::string& screen);
    void began(const LiveTree& tree, engine::Point at);

    int64_t between(int64_t a, int64_t b) { return std::uniform_int_distribution<int64_t>(a, b)(random_); }
    double real(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random_); }
    bool chance(double p) { return real(0, 1) < p; }
    void say(const std::string& line);

    MonkeyParams params_;
    std::mt19937_64 random_;
    double gamePatience_;  // the weight of the game's own buttons against the board
    std::deque<Step> steps_;
    int64_t frame_ = 0;
    int64_t busyUntil_ = 0;
    bool suspended_ = false;
    int64_t gestures_ = 0;

    std::map<std::string, int> pressed_;  // by screen and control
    std::string screen_;
    std::set<std::string> seen_;
    double lastProgress_ = 0;
    double lastControlsSeen_ = 0;
    std::string stuck_;
};

}  // namespace monkey
