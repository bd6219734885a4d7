/*
 * Shows a long vertical list through a small pool of rows that are refilled and moved as the list
 * scrolls. A touch on a row or on the area behind the rows drags the group holding the pool, while
 * a frame handler measures its speed; the release hands that speed to a glide, which slows down
 * and springs back from the ends. Drag and glide steps both finish by recycling rows. Touch, glide
 * and highlight state belong to the module, not to a list, and creating a list makes it the one
 * served.
 */
#include "qvlibrary/views/QVTableView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Error.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "engine/input/Input.h"
#include "engine/runtime/Easing.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVTransition.h"

namespace qv::QVTableView {

using engine::DisplayObjectRef;
using engine::input::TouchEvent;

namespace {

// What the module keeps for the list it serves.
struct State {
    std::weak_ptr<ListView> list;
    // Points per ms; positive moves the rows down. A new press, a spring back and the end of a
    // glide set it to zero.
    double velocity = 0;
    std::optional<double> lastPoolY;  // the velocity tracker's, kept from one drag to the next
    double trackerTime = 0;
    double pressY = 0, lastY = 0;
    double pressTime = 0;
    // Time of the previous glide step. Whoever starts a glide sets it first, or the first step
    // would cover a stale interval.
    double timeBase = 0;               // of the glide
    std::weak_ptr<ListItem> pending;   // the pressed row, whose highlight waits for 100 ms
    std::weak_ptr<ListItem> selected;  // the row shown as highlighted
    // When set, a drag or a release leaves a highlighted row highlighted.
    bool selectionFlag = false;
    engine::Connection highlight, tracker, glide;
};

State& state() {
    static State s;
    return s;
}

// The current list while it is on the display.
std::shared_ptr<ListView> liveList() {
    auto list = state().list.lock();
    return list && list->isAlive() ? list : nullptr;
}

// Leaves a running spring-back tween alone; cleanUp cancels that separately.
void stopHandlers() {
    State& s = state();
    s.highlight.disconnect();
    s.tracker.disconnect();
    s.glide.disconnect();
}

// Values that are neither text nor number give an empty label.
std::string dataText(const engine::Value& data) {
    if (data.isText()) return data.asText();
    if (data.isNumber()) return data.describe();
    return {};
}

DisplayObjectRef defaultContent(const engine::Value& data) {
    auto text = engine::Text::create(
        {.text = dataText(data), .font = engine::kSystemFontBold, .size = 16, .color = {255, 255, 255, 255}});
    // A text 101 wide gets x = 50 + 20 = 70; the floor keeps the position on a whole number.
    text->x = std::floor(text->width() / 2) + 20;
    text->y = 24;
    return text;
}

// The glide and any earlier tween end first, because both would write the same y as the new tween.
void springBack(ListView& list, double target) {
    State& s = state();
    s.velocity = 0;
    s.glide.disconnect();
    QVTransition::cancel(list.tween);
    list.tween = QVTransition::to(
        list.listItems,
        {.time = kSpringBackMs, .easing = engine::easing::outQuad, .properties = {{"y", target}}});
}

// Sampled per frame instead of per touch event, so a finger that rests before lifting brings the
// speed down to zero. A pool that went from -100 to -84 in 16 ms gives 1 point per ms.
void trackVelocity(double frameTime) {
    State& s = state();
    auto list = liveList();
    if (!list) {
        s.tracker.disconnect();
        return;
    }
    double dt = frameTime - s.trackerTime;
    s.trackerTime = frameTime;
    double p = list->listItems->y;
    if (s.lastPoolY && dt > 0) s.velocity = (p - *s.lastPoolY) / dt;
    s.lastPoolY = p;
}

void startGlide() {
    state().glide =
        engine::runtime().addFrameListener([](const engine::Table& e) { scrollList(e.number("time")); });
}

// A touch that began on the list: on a row, which a tap calls back, or on the view between and
// below the rows, which only drags. The touch is the list's until it ends, wherever it goes.
bool listTouch(engine::DisplayObject& holder, bool& isFocus, ListItem* row, const TouchEvent& e) {
    State& s = state();
    auto list = liveList();
    if (e.isBegan()) {
        // Focus sends the later events of this touch id here even when the finger leaves the
        // holder; the end of the touch gives it back.
        engine::input::router().setFocus(holder.self(), e.id);
        isFocus = true;
        s.pressY = s.lastY = e.y;
        // Pressing catches a moving list: speed, spring back and glide all stop before the drag
        // starts.
        s.velocity = 0;
        if (list) QVTransition::cancel(list->tween);
        s.glide.disconnect();
        s.tracker = engine::runtime().addFrameListener(
            [](const engine::Table& f) { trackVelocity(f.number("time")); });
        if (row && row->over) {
            s.pending = std::static_pointer_cast<ListItem>(row->self());
            s.pressTime = engine::runtime().nowMs();
            s.highlight = engine::runtime().addFrameListener([](const engine::Table&) { showHighlight(); });
        }
        return true;
    }
    // A touch that did not begin here is reported as handled but changes nothing.
    if (!isFocus) return true;
    if (e.isMoved()) {
        // Movement cancels a highlight still waiting for its delay, so scrolling does not light up
        // the pressed row.
        s.highlight.disconnect();
        if (row && row->over && !s.selectionFlag) row->showNormal();
        double delta = e.y - s.lastY;
        s.lastY = e.y;
        if (!list) return true;
        double p = list->listItems->y;
        ListItem* first = list->firstRow();
        ListItem* last = list->lastRow();
        bool pastStart = first && first->id == 1 && list->top < p;
        bool pastEnd = last && last->id == list->rowCount() && p < list->bottom;
        // With an end row in the pool and the pool beyond the matching limit, the list follows at
        // half speed: a finger movement of 10 moves it by 5.
        list->listItems->y = p + (pastStart || pastEnd ? delta / 2 : delta);
        list->updateRender();
        return true;
    }
    // Ended or cancelled.
    s.timeBase = e.time;
    // The tracker stops before the glide starts, so it cannot overwrite the release speed. The
    // glide starts even at zero speed, because its first step also checks whether the list must
    // spring back.
    s.tracker.disconnect();
    if (list) startGlide();
    bool result = true;
    double moved = e.y - s.pressY;
    if (row && row->contentBounds().contains({e.x, e.y}) && moved > -kTapSlop && moved < kTapSlop) {
        auto selected = s.selected.lock();
        // The highlight moves here only if another row still holds it; a first quick tap leaves no
        // row selected.
        if (selected && selected.get() != row) {
            row->showHighlighted();
            selected->showNormal();
            s.selected = std::static_pointer_cast<ListItem>(row->self());
        }
        // Without onRelease a tap has nobody to tell.
        if (row->onRelease) result = row->onRelease(e);
    }
    if (row && row->over && !s.selectionFlag) row->showNormal();
    s.highlight.disconnect();
    engine::input::router().setFocus(nullptr, e.id);
    isFocus = false;
    return result;
}

}  // namespace

// ---------------------------------------------------------------- rows

void ListItem::showNormal() {
    if (defaultImage) defaultImage->isVisible = true;
    if (over) over->isVisible = false;
}

// Counterpart of showNormal: the two images share one position, and switching visibility avoids
// rebuilding the row.
void ListItem::showHighlighted() {
    if (defaultImage) defaultImage->isVisible = false;
    if (over) over->isVisible = true;
}

std::shared_ptr<ListItem> newListItem(const RenderParams& params, const engine::Value& data, int id) {
    std::shared_ptr<ListItem> row(new ListItem());
    auto image = [&](const std::string& file) -> std::shared_ptr<engine::Image> {
        if (file.empty()) return nullptr;
        // An image that cannot be created leaves the row without it; a row without the over image
        // also skips the highlight steps.
        auto img = engine::Image::create(file, params.bgWidth, params.bgHeight);
        if (!img) return nullptr;
        img->x = params.bgWidth / 2 + params.offsetX;
        img->y = 0;
        return img;
    };
    row->defaultImage = image(params.defaultFile);
    row->over = image(params.over);
    if (row->defaultImage) row->insert(row->defaultImage);
    if (row->over) {
        row->over->isVisible = false;
        row->insert(row->over);
    }
    DisplayObjectRef content = params.callback ? params.callback(data) : defaultContent(data);
    if (!content) content = engine::Group::create();  // the top child is always the content
    row->insert(content);
    if (params.backgroundColor) {
        // Measured after images and content are in, so the rectangle is as large as the finished
        // row, then inserted at the bottom so that it covers nothing.
        auto rect = engine::Rect::create({.width = row->width(),
                                          .height = row->height(),
                                          .fill = *params.backgroundColor,
                                          .referencePoint = engine::ReferencePoint::topLeft});
        row->insert(0, rect);
    }
    row->id = id;
    row->onRelease = params.onRelease;
    row->top = params.top;
    row->bottom = params.bottom;
    row->offsetX = params.offsetX;
    // A plain pointer, so the row's own touch handler does not hold a reference that keeps the row
    // alive.
    ListItem* raw = row.get();
    row->touch_ = engine::input::addTouchListener(
        row, [raw](const TouchEvent& e) { return listTouch(*raw, raw->isFocus, raw, e); });
    return row;
}

// ---------------------------------------------------------------- the list

std::shared_ptr<ListView> newList(ListParams params) {
    // The row size divides the view height and every row position below, so zero cannot be
    // accepted.
    engine::qvAssert(params.rowSize > 0, "ERROR : QVTableView : newList - rowSize must be above 0");
    std::shared_ptr<ListView> list(new ListView());
    double viewable = engine::Stage::visibleBounds().height();
    list->top = params.top;
    list->bottom = params.bottom;
    list->rowSize = params.rowSize;
    list->viewSize = viewable - params.top - params.bottom;
    list->renderParams = {.defaultFile = params.defaultFile,
                          .over = params.over,
                          .bgWidth = params.bgWidth,
                          .bgHeight = params.bgHeight,
                          .onRelease = params.onRelease,
                          .top = params.top,
                          .bottom = params.bottom,
                          .offsetX = params.offsetX,
                          .backgroundColor = params.backgroundColor,
                          .callback = params.callback};
    list->itemData.reserve(params.data.size());
    for (size_t i = 0; i < params.data.size(); ++i)
        list->itemData.push_back({.objectData = params.data[i], .yInit = double(i) * params.rowSize});
    list->y = params.top;
    list->listItems = engine::Group::create();
    list->insert(list->listItems);
    // Enough rows to fill the view plus two for recycling: a view of 390 with rows of 60 gives 7 +
    // 2 = 9. The clamp handles short lists and a negative view size.
    double pool = std::ceil(list->viewSize / params.rowSize) + 2;
    list->numRender = int(std::clamp(pool, 0.0, double(list->itemData.size())));
    state().list = list;
    // Rows come first, since the touch area takes its width from them.
    list->createRender();
    list->addTouchArea();
    return list;
}

void ListView::createRender() {
    for (int i = 1; i <= numRender; ++i) {
        const ItemData& item = itemData[size_t(i - 1)];
        auto row = newListItem(renderParams, item.objectData, i);
        row->x = item.xInit;
        row->y = item.yInit;
        listItems->insert(row);
    }
    // The resting position that a spring back to the start returns to.
    listItemsYInit = listItems->y;
}

void ListView::addTouchArea() {
    // Without rows there is no width to measure and nothing to drag.
    if (numRender == 0) return;
    // As wide as the rows, over the whole view below the list's top, behind the pool.
    const engine::Bounds rows = listItems->localBounds();
    touchArea = engine::Rect::create({.x = rows.xMin,
                                      .y = 0,
                                      .width = rows.width(),
                                      .height = std::max(0.0, viewSize),
                                      .referencePoint = engine::ReferencePoint::topLeft});
    // Invisible but still hit-testable, so it receives touches without being drawn.
    touchArea->isVisible = false;
    touchArea->isHitTestable = true;
    insert(0, touchArea);
    // The handler holds the list weakly and answers false once the list is gone.
    std::weak_ptr<ListView> weak = std::static_pointer_cast<ListView>(self());
    touchAreaTouch_ = engine::input::addTouchListener(touchArea, [weak](const TouchEvent& e) {
        auto self = weak.lock();
        return self && listTouch(*self->touchArea, self->touchAreaFocus_, nullptr, e);
    });
}

std::vector<std::shared_ptr<ListItem>> ListView::pooledRows() const {
    std::vector<std::shared_ptr<ListItem>> rows;
    rows.reserve(listItems->numChildren());
    for (const auto& child : listItems->children())
        if (auto row = std::dynamic_pointer_cast<ListItem>(child)) rows.push_back(row);
    return rows;
}

// Child order matches vertical order, which updateRender preserves, so the first child is the
// topmost row. Null when the pool is empty.
ListItem* ListView::firstRow() const {
    return listItems->numChildren() ? dynamic_cast<ListItem*>(listItems->children().front().get()) : nullptr;
}

ListItem* ListView::lastRow() const {
    return listItems->numChildren() ? dynamic_cast<ListItem*>(listItems->children().back().get()) : nullptr;
}

void ListView::render(ListItem& row, int index) {
    if (index < 1 || index > rowCount()) return;
    // Only the top child, the content, is replaced; images, background and touch handler stay with
    // the recycled row.
    if (row.numChildren()) row.remove(row.children().back());
    const engine::Value& data = itemData[size_t(index - 1)].objectData;
    DisplayObjectRef content = renderParams.callback ? renderParams.callback(data) : defaultContent(data);
    if (!content) content = engine::Group::create();
    row.insert(content);
    row.id = index;
}

void ListView::updateRender() {
    const auto& rows = listItems->children();
    if (rows.size() < 2) return;  // a single row has nothing to recycle
    double p = listItems->y;
    int count = rowCount();
    auto rowAt = [&](size_t i) { return static_cast<ListItem*>(rows[i].get()); };
    // Row y to 1-based index: 120 with rows of 60 gives 2 + 1 = 3. Rounding absorbs small errors
    // from repeatedly adding the row size.
    auto indexFor = [&](double rowY) { return int(std::lround(rowY / rowSize)) + 1; };
    bool movedDown = false;
    // Bottom: one spare row stays below the view.
    while (rowAt(rows.size() - 2)->y + rowSize < viewSize - p && rowAt(rows.size() - 1)->id != count) {
        // With 9 rows of 60, a view of 390 and the pool at -100, the last but one row ends at 480,
        // under 490, so row 1 becomes row 10 at y 540. The next check, 540 against 490, stops the
        // loop.
        movedDown = true;
        ListItem* last = rowAt(rows.size() - 1);
        auto first = rows.front();
        double y = last->y + rowSize;
        render(static_cast<ListItem&>(*first), indexFor(y));
        first->y = y;
        // Inserting the row again moves it to the end of the children, keeping child order equal
        // to vertical order.
        listItems->insert(first);
    }
    // One call recycles in one direction only.
    if (movedDown) return;
    // Top: no spare row above.
    while (rowAt(0)->y > -p && rowAt(0)->id != 1) {
        // With the pool at -100 and the first row at 120, a gap shows at the top, so the last row
        // becomes row 2 at y 60.
        ListItem* first = rowAt(0);
        auto last = rows.back();
        double y = first->y - rowSize;
        render(static_cast<ListItem&>(*last), indexFor(y));
        last->y = y;
        listItems->insert(0, last);
    }
}

void ListView::scrollTo(double y, double) {
    yVal = y;
    State& s = state();
    // Counts the first glide step from this call, not from an earlier touch.
    s.timeBase = engine::runtime().nowMs();
    s.velocity = kScrollToVelocity;
    startGlide();
}

// Applies to the whole module and lasts until resetModule.
void ListView::enableSelected() {
    state().selectionFlag = true;
}

void ListView::cleanUp() {
    // Handlers and tween stop before the children go, so no later frame moves a list that has been
    // emptied.
    stopHandlers();
    QVTransition::cancel(tween);
    while (numChildren()) remove(children().back());
}

// ---------------------------------------------------------------- frame steps

void showHighlight() {
    State& s = state();
    auto pending = s.pending.lock();
    // The pressed row may be destroyed or leave the display during the delay; the wait then ends
    // without a highlight.
    if (!pending || !pending->isAlive()) {
        s.highlight.disconnect();
        return;
    }
    if (engine::runtime().nowMs() - s.pressTime <= kHighlightDelayMs) return;
    // The old row is reset before the new one is lit; in the other order, pressing the selected
    // row again would leave it unlit.
    if (auto selected = s.selected.lock()) selected->showNormal();
    pending->showHighlighted();
    s.selected = pending;
    s.highlight.disconnect();
}

void scrollList(double frameTime) {
    State& s = state();
    auto list = liveList();
    if (!list || list->rowCount() == 0) {
        // Nothing to move: a list that left the display, or one without rows.
        s.velocity = 0;
        s.glide.disconnect();
        return;
    }
    // Does not return: this last step still runs the end checks below, with a speed of zero.
    if (std::fabs(s.velocity) < kGlideStop) {
        s.velocity = 0;
        s.glide.disconnect();
    }
    double dt = frameTime - s.timeBase;
    s.timeBase = frameTime;
    // Friction applies once per frame, whatever the frame's length, while the distance below does
    // scale with the elapsed time.
    s.velocity *= kFriction;
    auto& pool = *list->listItems;
    pool.y = std::floor(pool.y + s.velocity * dt);
    list->updateRender();

    double p = pool.y;
    int rows = list->rowCount();
    ListItem* first = list->firstRow();
    ListItem* last = list->lastRow();
    if (!first || !last) return;
    // Row 1 is in the pool and has been pulled below its start, so the list returns to its initial
    // position.
    if (first->id == 1 && p > 0) {
        springBack(*list, list->listItemsYInit);
    } else if (last->id == rows && p < 0) {
        // With 20 rows of 60 and a view of 390, the list springs back once the pool is under 390 -
        // 1200 - 30 = -840, and lands at -810, where the last row meets the bottom of the view. A
        // list shorter than the view returns to its start instead.
        double total = list->rowSize * rows;
        if (total > list->viewSize && p < list->viewSize - total - list->rowSize / 2)
            springBack(*list, std::ceil(list->viewSize - total));
        else if (total < list->viewSize)
            springBack(*list, list->listItemsYInit);
    }
}

// ---------------------------------------------------------------- module state

std::shared_ptr<ListView> currentList() {
    // Unlike liveList, this also returns a list that has left the display, as long as something
    // still owns it.
    return state().list.lock();
}

double velocity() {
    return state().velocity;
}

bool gliding() {
    return state().glide.connected();
}

void resetModule() {
    // Handlers are disconnected before the state holding their connections is replaced; the served
    // list, the selection and its flag are forgotten too.
    stopHandlers();
    state() = State{};
}

}  // namespace qv::QVTableView
