/*
 * Keeps a buffer of item records and a list of weak references to the items on stage, and moves
 * records from one to the other as the group scrolls. Each update sets the tick, takes out queued
 * and departed items, refills the buffer through the hook and then inserts the records that are
 * due. Removals and insertions announce themselves to listeners that may call back into the stage,
 * so the loops run over copies and the lists are changed in a fixed order around each event.
 */
#include "qvlibrary/ui/QVStage.h"

#include <algorithm>

#include "engine/core/Error.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVScreenDimensions.h"

namespace qv::QVStage {

namespace {

constexpr double kMargin = 30;

// Empty until the first load(). A later load() replaces the value, but a stage keeps the window it
// copied until its next setConfiguration.
std::optional<Window>& loadedWindow() {
    static std::optional<Window> window;
    return window;
}

}  // namespace

void load() {
    loadedWindow() = Window{screenLeft() - kMargin, screenRight() + kMargin, screenTop() - kMargin,
                            screenBottom() + kMargin};
}

const Window& defaultWindow() {
    if (!loadedWindow()) load();  // a stage made before the loader ran
    return *loadedWindow();
}

std::shared_ptr<Stage> create(Params params) {
    std::shared_ptr<Stage> stage(new Stage());
    stage->setUp(std::move(params));
    return stage;
}

void Stage::setUp(Params params) {
    engine::qvAssert(params.group != nullptr, "ERROR : QVStage : new - group expected");
    group_ = std::move(params.group);
    addItemParamsToBuffer_ = std::move(params.addItemParamsToBuffer);
    setConfiguration(params.configuration);
}

// The window is set before the refill, so a hook that reads window() already sees the new limits.
// Each side falls back on its own: a configuration with only a left offset keeps the default for
// the other three.
void Stage::setConfiguration(const Configuration& configuration) {
    clearBuffer();
    configuration_ = configuration;
    const Window& d = defaultWindow();
    window_ = {configuration.stageOffsetLeft.value_or(d.left),
               configuration.stageOffsetRight.value_or(d.right), configuration.stageOffsetTop.value_or(d.top),
               configuration.stageOffsetBottom.value_or(d.bottom)};
    updateBuffer();
}

void Stage::updateBuffer() {
    const StageHook& hook = configuration_.addNewItemParamsToBuffer ? configuration_.addNewItemParamsToBuffer
                                                                    : addItemParamsToBuffer_;
    if (!hook) return;
    while (buffer_.size() < configuration_.minimumBufferSize) {
        const size_t before = buffer_.size();
        hook(*this);
        if (buffer_.size() <= before) break;  // the hook had nothing to give
    }
}

void Stage::addParamsToBuffer(ItemParams params) {
    buffer_.push_back(std::make_shared<ItemParams>(std::move(params)));
}

std::vector<ItemParams> Stage::itemParamsBuffer() const {
    std::vector<ItemParams> out;
    for (const auto& record : buffer_) out.push_back(*record);
    return out;
}

// Holds strong references in the result, so the items stay valid while the caller loops, even if a
// listener changes items_ meanwhile.
std::vector<engine::DisplayObjectRef> Stage::items() const {
    std::vector<engine::DisplayObjectRef> out;
    for (const auto& weak : items_)
        if (auto item = weak.lock(); item && item->isAlive()) out.push_back(item);
    return out;
}

engine::DisplayObjectRef Stage::firstItem() const {
    auto all = items();
    return all.empty() ? nullptr : all.front();
}

engine::DisplayObjectRef Stage::lastItem() const {
    auto all = items();
    return all.empty() ? nullptr : all.back();
}

bool Stage::onStage(const engine::DisplayObject* item) const {
    for (const auto& weak : items_)
        if (auto held = weak.lock(); held.get() == item && held->isAlive()) return true;
    return false;
}

// Also drops the entries of items destroyed elsewhere, which keeps items_ from filling up with
// dead references.
void Stage::forget(const engine::DisplayObject* item) {
    std::erase_if(items_, [item](const auto& weak) {
        auto held = weak.lock();
        return !held || !held->isAlive() || held.get() == item;
    });
}

void Stage::removeItemOnUpdate(const engine::DisplayObjectRef& item) {
    if (item) itemsToRemove_.push_back(item);
}

void Stage::removeItemFromStage(const engine::DisplayObjectRef& item) {
    // A "remove" listener may remove the same item again: it is leaving already, and goes once.
    if (!item || !onStage(item.get()) || std::ranges::find(leaving_, item.get()) != leaving_.end()) return;
    leaving_.push_back(item.get());
    // The item is still in items() and in its group while the listeners run.
    dispatchRemoveItemStageEvent(item);
    std::erase(leaving_, item.get());
    // Off the list before removeItem: an override that leaves the item in the group for a while
    // will not have it removed a second time by update.
    forget(item.get());
    removeItem(item);
}

void Stage::removeItem(const engine::DisplayObjectRef& item) {
    if (item) item->removeSelf();
}

engine::DisplayObjectRef Stage::addItem(const ItemParams& params) {
    auto item = params.newItem ? params.newItem() : nullptr;
    if (item) group_->insert(item);
    return item;
}

// During "add" the item is in the group but not yet in items(), so removeItemFromStage does
// nothing for it there; removeItemOnUpdate does work, as the queue is read later.
engine::DisplayObjectRef Stage::addItemToStage(const ItemParams& params) {
    auto item = addItem(params);
    if (!item) return nullptr;
    dispatchAddItemStageEvent(item);
    items_.push_back(item);
    return item;
}

// With the group's origin at content x -100, unscaled, the content point (-100, y) is 0 in local
// coordinates, and 0 - (-100) gives an offset of 100.
engine::Point Stage::getStageOffset() const {
    const engine::Point local = group_->contentToLocal(group_->x, group_->y);
    return {local.x - group_->x, local.y - group_->y};
}

// Turns the group coordinate into a window one: triggerX 400 with an offset of 100 is 300, which
// lies in a window from -30 to 350. Both edges count as inside.
bool Stage::itemParamsIsInFrame(const ItemParams& params) const {
    const double x = params.triggerX - getStageOffset().x;
    return window_.left <= x && x <= window_.right;
}

// The wait starts at the first tick the record is found in the window: first seen at tick 10 with
// triggerTick 3, it is due from tick 13. The start is kept in the record, so leaving the window
// does not restart the count, but the record must be in the window again to be inserted.
bool Stage::shouldInsertItemWithParams(ItemParams& params) {
    if (!itemParamsIsInFrame(params)) return false;
    if (!params.triggerTick) return true;
    if (!params.startingTick) params.startingTick = tick_;
    return *params.triggerTick <= tick_ - *params.startingTick;
}

// Here the window is moved into group coordinates instead. With left -30 and an offset of 100 the
// limit is 70, so an item 40 wide at x 50, whose right edge is just 70, is out.
bool Stage::shouldRemoveItem(const engine::DisplayObject& item) const {
    const engine::Point o = getStageOffset();
    const double hw = item.width() / 2, hh = item.height() / 2;
    return item.x + hw <= window_.left + o.x || item.x - hw >= window_.right + o.x ||
           item.y + hh <= window_.top + o.y || item.y - hh >= window_.bottom + o.y;
}

void Stage::dispatchStageEvent(engine::Table event) const {
    event.set("name", kStageEvent);
    event.set("target", target_);
    engine::runtime().dispatchEvent(event);
}

void Stage::dispatchAddItemStageEvent(const engine::DisplayObjectRef& item) const {
    dispatchStageEvent(engine::Table{{"phase", "add"}, {"item", item}});
}

void Stage::dispatchRemoveItemStageEvent(const engine::DisplayObjectRef& item) const {
    dispatchStageEvent(engine::Table{{"phase", "remove"}, {"item", item}});
}

void Stage::removeQueued() {
    // Taken out of the member first: an item queued by a "remove" listener during the loop waits
    // for the next run.
    auto queued = std::move(itemsToRemove_);
    itemsToRemove_.clear();
    for (const auto& item : queued) removeItemFromStage(item);
}

void Stage::update(std::optional<int64_t> tick) {
    tick_ = tick.value_or(tick_ + 1);
    removeQueued();
    // All departures are decided before the first event is sent; one that a listener has removed
    // meanwhile is skipped by removeItemFromStage.
    std::vector<engine::DisplayObjectRef> leaving;
    for (const auto& item : items())
        if (shouldRemoveItem(*item)) leaving.push_back(item);
    for (const auto& item : leaving) removeItemFromStage(item);
    updateBuffer();
    if (!configuration_.shouldAddItemOnUpdate) return;
    // Over a snapshot: listeners of "add" may add records or empty the buffer.
    const auto records = buffer_;
    for (const auto& record : records) {
        if (std::find(buffer_.begin(), buffer_.end(), record) == buffer_.end()) continue;
        if (!shouldInsertItemWithParams(*record)) continue;
        // Out of the buffer before "add" is sent, so a listener that calls update cannot insert it
        // twice. The snapshot keeps the record alive, and it is used up even when its factory
        // makes no item.
        std::erase(buffer_, record);
        addItemToStage(*record);
    }
}

// onFinish runs while the items are still on stage. The tick is not reset, so a stage used again
// counts on from here.
void Stage::finish() {
    if (configuration_.onFinish) configuration_.onFinish(*this);
    removeQueued();
    for (const auto& item : items()) item->removeSelf();
    items_.clear();
    clearBuffer();
}

}  // namespace qv::QVStage
