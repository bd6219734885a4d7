#pragma once
// QVStage: a spawner for a world that scrolls past a fixed window. A stage keeps a buffer of item
// records, puts each item into its display group once the record's trigger point comes into the
// stage window (and, if asked, a number of ticks later), takes items out again once they have
// left the window, and announces every insertion and removal with the global event "stage"
// (phase "add" or "remove", fields `item` and `target`). The owner drives it: init() or update()
// once per tick, finish() at the end.
//
// The refill hook is called until the buffer holds minimumBufferSize records; a call that adds
// none ends the refill for that update, so a hook with nothing more to give never stalls it.
// Without a configured hook, the stage's own addItemParamsToBuffer serves.
//
//   auto stage = QVStage::create({.group = world, .configuration = {.minimumBufferSize = 3,
//                                  .addNewItemParamsToBuffer = [](QVStage::Stage& s) { ... }}});
//   // every frame: world->x -= speed; stage->update();

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Value.h"
#include "engine/display/Group.h"

namespace qv {

inline constexpr const char* kStageEvent = "stage";

namespace QVStage {

class Stage;
using StageHook = std::function<void(Stage& stage)>;

// One record of the buffer.
struct ItemParams {
    std::function<engine::DisplayObjectRef()> newItem{};  // an object positioned by its centre
    double triggerX = 0;  // in the group's coordinates: the item is due when this x is in the window
    double triggerY = 0;  // carried with the record; insertion looks at x alone
    std::optional<int64_t> triggerTick = std::nullopt;   // ticks to wait once first found in the window
    std::optional<int64_t> startingTick = std::nullopt;  // written by the stage: that first tick
};

// The stage window in content coordinates: the visible screen widened by 30 points on every side,
// as it was when the module loaded.
struct Window {
    double left = 0, right = 0, top = 0, bottom = 0;
};

struct Configuration {
    bool shouldAddItemOnUpdate = true;
    size_t minimumBufferSize = 0;
    // Absent: the module's window.
    std::optional<double> stageOffsetLeft = std::nullopt, stageOffsetRight = std::nullopt;
    std::optional<double> stageOffsetTop = std::nullopt, stageOffsetBottom = std::nullopt;
    StageHook addNewItemParamsToBuffer{};  // the refill hook
    StageHook onFinish{};
};

struct Params {
    std::shared_ptr<engine::Group> group{};  // where items are inserted; required
    StageHook addItemParamsToBuffer{};       // the refill hook when the configuration gives none
    Configuration configuration{};
};

// Takes the window from the visible screen (the library loader does this once).
void load();
const Window& defaultWindow();

// The operations that decide and make may be replaced by a subclass.
class Stage {
  public:
    virtual ~Stage() = default;

    void init() { update(); }
    // Advances by one tick (to the given one, when given): queued removals, items that left the
    // window, the refill, then the records that are due.
    void update(std::optional<int64_t> tick = std::nullopt);
    // onFinish, the queued removals (with their events), then every other item silently, and an
    // empty buffer. The stage can be used again.
    void finish();

    // Empties the buffer, takes on the configuration and refills.
    void setConfiguration(const Configuration& configuration);
    void clearBuffer() { buffer_.clear(); }
    void updateBuffer();
    void addParamsToBuffer(ItemParams params);

    engine::DisplayObjectRef firstItem() const;
    engine::DisplayObjectRef lastItem() const;
    void removeItemOnUpdate(const engine::DisplayObjectRef& item);
    // When the item is on stage: "remove", out of the list, then removeItem. Otherwise nothing,
    // also for an item whose "remove" is being sent.
    void removeItemFromStage(const engine::DisplayObjectRef& item);
    virtual void removeItem(const engine::DisplayObjectRef& item);
    virtual engine::DisplayObjectRef addItem(const ItemParams& params);
    // addItem, "add", then into the list.
    engine::DisplayObjectRef addItemToStage(const ItemParams& params);

    virtual bool itemParamsIsInFrame(const ItemParams& params) const;
    virtual bool shouldInsertItemWithParams(ItemParams& params);
    virtual bool shouldRemoveItem(const engine::DisplayObject& item) const;
    // How far the group has scrolled: minus the content position of its origin when it is
    // neither scaled nor turned.
    engine::Point getStageOffset() const;

    // Sets `name` and `target` and sends the event on the global dispatcher.
    void dispatchStageEvent(engine::Table event) const;
    void dispatchAddItemStageEvent(const engine::DisplayObjectRef& item) const;
    void dispatchRemoveItemStageEvent(const engine::DisplayObjectRef& item) const;

    const std::shared_ptr<engine::Group>& group() const { return group_; }
    const Configuration& configuration() const { return configuration_; }
    const Window& window() const { return window_; }
    int64_t tick() const { return tick_; }
    // The items on stage in order of insertion; items destroyed elsewhere have dropped out.
    std::vector<engine::DisplayObjectRef> items() const;
    size_t bufferSize() const { return buffer_.size(); }
    std::vector<ItemParams> itemParamsBuffer() const;
    size_t queuedRemovals() const { return itemsToRemove_.size(); }
    // What the events carry as `target`: a table that stands for this stage.
    const engine::Table& target() const { return target_; }

  protected:
    Stage() = default;
    // Takes the group and hook and applies the configuration; a subclass's factory calls it.
    void setUp(Params params);

  private:
    friend std::shared_ptr<Stage> create(Params params);
    bool onStage(const engine::DisplayObject* item) const;
    void forget(const engine::DisplayObject* item);
    void removeQueued();

    std::shared_ptr<engine::Group> group_;
    StageHook addItemParamsToBuffer_;
    Configuration configuration_;
    Window window_;
    int64_t tick_ = 0;
    std::vector<std::weak_ptr<engine::DisplayObject>> items_;  // the group owns them
    std::vector<engine::DisplayObjectRef> itemsToRemove_;
    std::vector<const engine::DisplayObject*> leaving_;  // whose "remove" is being sent
    std::vector<std::shared_ptr<ItemParams>> buffer_;
    engine::Table target_;
};

// A new stage over the group, its configuration applied (which already refills). Fails without a
// group.
std::shared_ptr<Stage> create(Params params);

}  // namespace QVStage

}  // namespace qv
