#pragma once
// A block: the display object of one board cell, a small creature of one of the 13 block types
// that pops in when made, breathes while it waits, lights up while it is in the player's path and
// shrinks away when collected, playing its type's sounds. It carries its type's scoring values
// for the game controller. The heads-up display and the game-over screen use silent blocks as
// icons.
//
// A block is driven by inputs ("stand", "select", "selectIncomplete", "deselect", "collect"), not
// by setting its state; each type runs one of three state machines (normal, capsule, brick). An
// input may carry a parameters record (Block::withCallback) whose callback runs when that input's
// action has finished.
//
// Origin: the top-left corner. The owner calls stop() before removing the block, so no timer or
// tween of the block runs on a removed object.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/display/Color.h"
#include "engine/display/Group.h"
#include "engine/display/Shapes.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "game/Constants.h"
#include "game/Screens/ScreenGame/GameConfiguration.h"
#include "qvlibrary/core/QVStateMachine.h"
#include "qvlibrary/core/QVTimer.h"
#include "qvlibrary/core/QVTransitionImproved.h"

namespace game {

inline constexpr const char* kBlockStateInitial = "kBlockStateInitial";
inline constexpr const char* kBlockStateStand = "kBlockStateStand";
inline constexpr const char* kBlockStateSelected = "kBlockStateSelected";
inline constexpr const char* kBlockStateSelectedIncomplete = "kBlockStateSelectedIncomplete";
inline constexpr const char* kBlockStateCollected = "kBlockStateCollected";

inline constexpr const char* kBlockInputStand = "stand";
inline constexpr const char* kBlockInputSelect = "select";
inline constexpr const char* kBlockInputSelectIncomplete = "selectIncomplete";
inline constexpr const char* kBlockInputDeselect = "deselect";
inline constexpr const char* kBlockInputCollect = "collect";

// The fixed data of a block type.
struct BlockTypeRecord {
    enum class Machine { normal, capsule, brick };

    std::string standSequence;
    std::string selectedSequence;  // empty: none (bricks)
    std::string appearSound;       // sound keys; empty: none
    std::string selectSound;
    engine::Color highlightStroke{0, 0, 0, 0};
    engine::Color incompleteStroke{0, 0, 0, 0};
    double points = 0;
    double pointIncrement = 0;
    double pointExtra = 0;
    double time = 0;  // bonus time in ms
    Machine machine = Machine::normal;
};

// The record of one of the 13 types; QVError for any other type.
const BlockTypeRecord& blockTypeRecord(std::string_view type);
bool isBlockType(std::string_view type);

// Where block sounds go: a sound key and a volume. The default plays through the audio manager
// once the game has configured it, and plays nothing before.
using BlockSoundPlayer = std::function<void(const std::string& key, double volume)>;
void setBlockSoundPlayer(BlockSoundPlayer player);  // empty: the default
void playBlockSound(const std::string& key, double volume = 1);

struct BlockParams {
    BlockSize size{37, 37};
    std::string type = kBlockType1;
    bool sound = true;
    std::optional<int> number = std::nullopt;
};

class Block : public engine::Group, public qv::StateMachine<Block> {
  public:
    using Params = BlockParams;
    using Callback = std::function<void()>;

    // Builds the block and resets its machine, which enters its first state at once: a new
    // normal block starts popping in and plays its sound on appearing.
    static std::shared_ptr<Block> create(const BlockParams& params = {});
    ~Block() override;

    // A parameters record for an input, holding the callback that runs when its action ends.
    static engine::Value withCallback(Callback callback);

    // Stops the current animation (calling its pending callback), then plays the sequence and
    // calls the callback once when the sprite reports its end; an empty sequence calls it at once.
    // A sequence that loops for ever reports no end: its callback runs when it is stopped.
    void startAnimation(std::string_view sequence, Callback callback = {});
    // Pauses the sprite and calls the pending callback, if any, once.
    void stopAnimation();
    void makeStandAnimation(Callback callback = {}) { startAnimation(defaultSequence_, std::move(callback)); }
    void makeSelectedAnimation(Callback callback = {}) {
        startAnimation(selectedSequence_, std::move(callback));
    }
    // Cancels every tween and every timer the block owns.
    void stop();

    const std::string& type() const { return type_; }
    bool sound() const { return sound_; }
    const std::optional<int>& number() const { return number_; }
    double points() const { return points_; }
    double pointIncrement() const { return pointIncrement_; }
    double pointExtra() const { return pointExtra_; }
    double time() const { return time_; }
    const BlockSize& size() const { return size_; }
    const std::string& defaultSequence() const { return defaultSequence_; }
    const std::string& selectedSequence() const { return selectedSequence_; }
    const BlockTypeRecord& record() const { return *record_; }
    bool isCapsule() const { return capsule_; }
    bool isBrick() const { return brick_; }

    // The board cell, set by the board.
    int col = 0;
    int row = 0;

    std::shared_ptr<engine::RoundedRect> background;
    std::shared_ptr<engine::Sprite> sprite;  // null when the Blocks sheet is missing
    std::shared_ptr<engine::Text> numberLabel;
    std::shared_ptr<engine::Text> numberLabelShadow;

    qv::TimerControls& timerControls() { return timers_; }
    qv::ImprovedTransitionControls& tweenControls() { return tweens_; }
    bool animationPending() const { return waiting_; }

    // The sprite's scale (1: frames at their size in points).
    double spriteScaleX() const;
    double spriteScaleY() const;

    // Animations of the sprite, owned by the block (public for the state actions).
    void popIn(double t, Callback done);
    void shrink(double t, Callback done);
    void breathe();
    void shake(Callback done);
    void showBackground(const engine::Color& stroke);
    void hideBackground();
    void resetSpriteScale();
    void play(const std::string& key) const;
    // t of a pop-in or shrink: 100 + 200 x u.
    static double drawAnimationTime();

  private:
    Block() = default;
    void animationEnded();
    void scaleTween(double scale, double time, Callback done);

    std::string type_;
    bool capsule_ = false, brick_ = false;  // of the type, asked on every gravity pass
    bool sound_ = true;
    std::optional<int> number_;
    double points_ = 0, pointIncrement_ = 0, pointExtra_ = 0, time_ = 0;
    BlockSize size_;
    std::string defaultSequence_, selectedSequence_;
    const BlockTypeRecord* record_ = nullptr;

    Callback pending_;
    bool waiting_ = false;
    int spriteListener_ = 0;

    qv::TimerControls timers_;
    qv::ImprovedTransitionControls tweens_;
};

}  // namespace game
