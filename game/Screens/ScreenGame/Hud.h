#pragma once
// The heads-up display of a game: the pause button, the score, the clock, the level number
// (levels mode), the goal holder with one item per level goal (levels mode) or the high score
// (every other mode), and the "COMPLETE!" cheer. It changes only in answer to the controller's
// notifications and to "chronometer" events; its one action of its own is the pause.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/display/Group.h"
#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "engine/runtime/Connection.h"
#include "engine/widget/PushButton.h"
#include "game/Screens/ScreenGame/Block.h"
#include "game/Screens/ScreenGame/GameConfiguration.h"
#include "qvlibrary/core/QVTransitionImproved.h"

namespace game {

inline constexpr const char* kHudTextFont = "winniethehoop";

// One level goal: the block to collect, "done/needed" below it, and a star once it is met.
class GoalItem : public engine::Group {
  public:
    static std::shared_ptr<GoalItem> create(const std::string& type, double needed, const BlockSize& size);
    void setValue(double n);

    double value = 0;
    double totalValue = 0;
    bool isComplete = false;
    std::shared_ptr<Block> block;
    std::shared_ptr<engine::Text> label;
    std::shared_ptr<engine::Image> star;

  private:
    GoalItem() = default;
};

class GoalHolder : public engine::Group {
  public:
    static std::shared_ptr<GoalHolder> create(const engine::Table& goals, const BlockSize& size);
    // Counts map block types to numbers; a type without an item is ignored.
    void update(const engine::Table& counts);
    void reset();

    std::shared_ptr<engine::Image> frame;
    std::vector<std::shared_ptr<GoalItem>> items;                    // in the order of the goals
    std::map<std::string, std::shared_ptr<GoalItem>> allObjectives;  // by block type
    double gap = 0;

  private:
    GoalHolder() = default;
};

// The centred cheer: a label over its shadow, transparent until displayed.
class Cheer : public engine::Group {
  public:
    static std::shared_ptr<Cheer> create();
    void prepare();
    void animate();
    void display();

    std::shared_ptr<engine::Text> shadow;
    std::shared_ptr<engine::Text> label;
    qv::ImprovedTransitionControls& transitionControls() { return transitions_; }

  private:
    Cheer() = default;
    void step(size_t index);
    qv::ImprovedTransitionControls transitions_;
};

// A frame with a text on it (score, clock, level, high score).
class HudTextGroup : public engine::Group {
  public:
    static std::shared_ptr<HudTextGroup> create() {
        return std::shared_ptr<HudTextGroup>(new HudTextGroup());
    }
    std::shared_ptr<engine::Image> frame;
    std::shared_ptr<engine::Text> title;      // the high-score group's "HIGH SCORE"
    std::shared_ptr<engine::Text> scoreText;  // score and high-score values
    std::shared_ptr<engine::Text> text;       // clock and level
    double score = 0;                         // the high score shown

  private:
    HudTextGroup() = default;
};

class Hud : public engine::Group {
  public:
    // Builds the display for the configuration and registers its listeners at once.
    static std::shared_ptr<Hud> create(const GameConfiguration& configuration);
    ~Hud() override;

    void addEventListeners();
    void removeEventListeners();
    static void addEventListeners(Hud& hud) { hud.addEventListeners(); }
    static void removeEventListeners(Hud& hud) { hud.removeEventListeners(); }
    bool listening() const { return !connections_.empty(); }

    // Opens the pause overlay and pauses the game; false when the overlay could not open (then
    // the game goes on, for nothing would be there to resume it).
    bool pauseGame();
    void updateScoreText(double score);
    void updateHighScoreText(double score);
    void updateTimeText(double timeMs);

    // "MM:SS" of whole minutes and seconds.
    static std::string clockText(double timeMs);

    std::shared_ptr<engine::widget::PushButton> pauseButton;
    std::shared_ptr<HudTextGroup> scoreTextGroup;
    std::shared_ptr<HudTextGroup> timeText;
    std::shared_ptr<HudTextGroup> levelText;  // levels mode only
    std::shared_ptr<Cheer> cheer;
    std::shared_ptr<GoalHolder> objectivesHolder;
    std::shared_ptr<HudTextGroup> highScoreTextGroup;
    std::string gameMode;

  private:
    Hud() = default;
    void build(const GameConfiguration& configuration);

    std::vector<engine::Connection> connections_;
};

}  // namespace game
