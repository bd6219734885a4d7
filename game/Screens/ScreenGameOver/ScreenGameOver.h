#pragma once
// The game-over screen, shown after every game in both modes. It shows a cheering title, the
// player-rank bar and the results (score, rank bonus, total, high score or time, and the share of
// each block type among the blocks joined) in a scrolling view, and offers share, statistics,
// NEXT LEVEL (levels mode), ACHIEV, RETRY and HOME. Built, it unlocks the level after the current
// one; entered, it reports the play count to the rating prompt, adds the total to the player's
// experience (the rank bar plays the result) and posts the game's achievement events.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "engine/display/Group.h"
#include "engine/widget/PushButton.h"
#include "engine/widget/ScrollView.h"
#include "game/Screens/ScreenGame/Block.h"
#include "game/Screens/ScreenGameOver/RankBar.h"

namespace game {

// Registers the screen with the scene manager under gameOverScreenModule (once).
void registerScreenGameOver();

namespace ScreenGameOver {

// Stand-ins for the services the screen reports to (tests). An absent one is the real one where
// the library has it (analytics, rating prompt, achievements, social network, game network);
// otherwise it prints one WARNING line instead.
struct Services {
    std::function<void(const std::string& event, double value)> postAchievement{};  // achievements
    std::function<void(const std::string& event, int64_t count)> logRatingEvent{};  // rating prompt
    std::function<void(const engine::Table& share)> postToWall{};                   // social network
    std::function<void()> showAchievements{};                                       // game network
};
void setServices(Services services);

// The game-over parameters with every absent field (and block type) taken from the defaults.
engine::Table withDefaults(const engine::Table& params);
// "mm:ss" of a time in milliseconds.
std::string formatTime(double ms);
// The count reported as "playCount": itself up to 42, then 42 to 61 again and again.
int64_t ratingPlayCount(int64_t count);

// The results panel: the rows, the statistics and the block icons with their percentages.
class StatsPanel : public engine::Group {
  public:
    static std::shared_ptr<StatsPanel> create(const engine::Table& params);
    // Stops the capsule icon's animations.
    void stop();
    const std::shared_ptr<Block>& capsule() const { return capsule_; }
    // The percentage text under the icon of each shown type.
    std::shared_ptr<engine::Text> percentText(const std::string& type) const;
    // The value text of the rows: "SCORE:", "RANK BONUS:", "TOTAL:", and "HIGH SCORE" or "TIME".
    std::shared_ptr<engine::Text> valueText(const std::string& caption) const;

  private:
    StatsPanel() = default;
    std::shared_ptr<Block> capsule_;
    std::vector<std::pair<std::string, std::shared_ptr<engine::Text>>> percents_, values_;
};

// What the shown screen holds; nullptr while it has no view.
struct ViewParts {
    engine::Table params;
    std::shared_ptr<engine::widget::ScrollView> scrollView;
    std::shared_ptr<RankBar> levelIndicator;
    std::shared_ptr<StatsPanel> overlay;
    std::shared_ptr<engine::Group> title, border;
    std::shared_ptr<engine::widget::PushButton> share, stats, nextLevel, achiev, retry, home;
};
const ViewParts* parts();

}  // namespace ScreenGameOver

}  // namespace game
