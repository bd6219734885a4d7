#pragma once
// The player-rank bar of the game-over screen: "RANK 07" beside a bar whose fill shows the
// progress towards the next rank. Calls that arrive while a fill runs wait in a queue, so that
// several rank-ups won in one game are shown one after another, each with its sounds.
//
// Origin: the label's right-centre point; the bar's frame lies to its right.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Group.h"
#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "qvlibrary/core/QVTransitionImproved.h"

namespace game {

inline constexpr const char* kFillTransition = "kFillTransition";

class RankBar : public engine::Group {
  public:
    using Callback = std::function<void()>;

    // Reads the player's level record and shows its rank and progress (from the next frame).
    static std::shared_ptr<RankBar> create();
    ~RankBar() override;

    // "RANK %02d"; the text's right edge stays at x 0 whatever its width.
    void setLevelString(int64_t level);
    // Fills (or jumps back) to the percentage, 12 ms per point upwards; onComplete runs on arrival.
    void setPercentComplete(double percent, Callback onComplete = {});
    // Fills to 100 %, then shows the new rank and starts again from empty.
    void levelUp(int64_t level);
    void addCallbackToActionBuffer(Callback call);
    // The oldest waiting call, removed from the queue; empty when there is none.
    Callback getCallbackFromActionBuffer();
    // Cancels the running fill where it stands; what waits never runs.
    void stop();

    // The fill's x for a percentage.
    double fillX(double percent) const;

    double currentPercent() const { return currentPercent_; }
    bool isBusy() const { return isBusy_; }
    size_t waitingCount() const { return actionBuffer_.size(); }
    const std::shared_ptr<engine::Text>& levelTextLabel() const { return label_; }
    const std::shared_ptr<engine::Image>& fill() const { return fill_; }
    const std::shared_ptr<engine::Group>& fillGroup() const { return fillGroup_; }
    const std::shared_ptr<engine::Image>& frame() const { return frame_; }
    double minX() const { return minX_; }
    double maxX() const { return maxX_; }
    qv::ImprovedTransitionControls& transitions() { return transitions_; }

  private:
    RankBar() = default;
    void build();
    std::weak_ptr<RankBar> weakSelf();

    std::shared_ptr<engine::Group> fillGroup_;
    std::shared_ptr<engine::Image> fill_, frame_;
    std::shared_ptr<engine::Text> label_;
    double minX_ = 0, maxX_ = 0;
    double currentPercent_ = 0;
    bool isBusy_ = false;
    std::vector<Callback> actionBuffer_;
    qv::ImprovedTransitionControls transitions_;
};

}  // namespace game
