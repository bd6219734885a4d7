#pragma once
// QVTableView: a vertical list of equal rows drawn from a list of data records, dragged up and
// down. Only a pool of rows slightly larger than the visible part exists; as the list scrolls,
// the rows that leave one end are refilled with the data of the rows coming in at the other. A
// pressed row shows its highlight after 100 ms, a tap calls onRelease, a released drag glides on
// with friction, and a list pulled past either end springs back in 400 ms.
//
//   auto list = QVTableView::newList({.data = names, .over = "row_over.png", .bgWidth = 320,
//                                     .bgHeight = 60, .onRelease = [](const auto& e) { ... }});
//
// The module serves one list at a time: making a list makes it the current one, and every row's
// touches, the glide, the highlight and the spring-back act on the current list. Frame handlers
// stop by themselves once the current list has left the display.
//
// Category headers (grouping rows under headers) are not offered: every row is a data row.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/display/Color.h"
#include "engine/display/Group.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/runtime/Connection.h"
#include "engine/runtime/Transition.h"
#include "qvlibrary/core/QVCallback.h"

namespace qv::QVTableView {

inline constexpr double kHighlightDelayMs = 100;  // a press shows its highlight after this
inline constexpr double kTapSlop = 10;            // a release must stay strictly within this of the press
inline constexpr double kFriction = 0.9;
inline constexpr double kGlideStop = 0.01;    // points per ms
inline constexpr double kSpringBackMs = 400;  // a list pulled past an end comes back in this
inline constexpr double kScrollToVelocity = 100;

using ContentMaker = std::function<engine::DisplayObjectRef(const engine::Value& data)>;

// What every row is built from.
struct RenderParams {
    std::string defaultFile{};  // the row's normal background image; none when empty
    std::string over{};         // its highlighted background; no highlight when empty
    double bgWidth = 0;         // size of both images
    double bgHeight = 0;
    qv::TouchCallback onRelease{};  // a tap on a row; its answer is the touch handler's
    double top = 20;
    double bottom = 48;
    double offsetX = 0;  // x of the images' left edge in a row
    std::optional<engine::Color> backgroundColor{};
    // The row's content for its data; absent: the data as a bold white text of size 16.
    ContentMaker callback{};
};

struct ListParams {
    std::vector<engine::Value> data{};  // one record per row, in display order
    std::string defaultFile{};
    std::string over{};
    double bgWidth = 0;
    double bgHeight = 0;
    qv::TouchCallback onRelease{};
    double top = 20;     // the list's y and the view's top margin
    double bottom = 48;  // the view's bottom margin
    double offsetX = 0;
    double rowSize = 60;  // height of every row; above 0
    std::optional<engine::Color> backgroundColor{};
    ContentMaker callback{};
};

struct ItemData {
    engine::Value objectData;
    std::string typeData = "data";
    double xInit = 0;
    double yInit = 0;  // (row number - 1) * rowSize
};

class ListView;

// A pooled row: the colour rectangle (with backgroundColor), the normal image, the highlight
// image (hidden), then the content object on top.
class ListItem : public engine::Group {
  public:
    std::shared_ptr<engine::Image> defaultImage;  // null without a normal image
    std::shared_ptr<engine::Image> over;          // null without a highlight
    int id = 0;                                   // the data row it shows, from 1
    qv::TouchCallback onRelease;
    double top = 0, bottom = 0, offsetX = 0;
    bool isFocus = false;  // holds the touch focus

    void showNormal();
    void showHighlighted();

  private:
    friend std::shared_ptr<ListItem> newListItem(const RenderParams&, const engine::Value&, int);
    ListItem() = default;
    engine::Connection touch_;
};

class ListView : public engine::Group {
  public:
    std::shared_ptr<engine::Group> listItems;  // the pool; its y is the scroll position
    double listItemsYInit = 0;                 // the pool's y at first (its yInit)
    double top = 0, bottom = 0, rowSize = 0;
    double viewSize = 0;  // viewable content height - top - bottom
    int numRender = 0;    // rows in the pool
    std::vector<ItemData> itemData;
    RenderParams renderParams;
    engine::TransitionRef tween;  // the running or last spring-back
    double yVal = 0;              // the target given to scrollTo
    // An invisible rectangle behind the rows over the whole view, as wide as the rows: a touch
    // that begins between two rows, or below the last, drags the list too (it taps nothing).
    std::shared_ptr<engine::Rect> touchArea;

    // Flings the list towards its start at kScrollToVelocity (the target and time are kept, not
    // used), where it springs back.
    void scrollTo(double y = 0, double time = 400);
    // From now on a released row keeps its highlight (for every list, for good).
    void enableSelected();
    // Stops every frame handler of the module and the spring-back, and removes every row.
    void cleanUp();

    // The pool's first fill.
    void createRender();
    // Refills the rows that left one end with the data of the rows coming in at the other.
    void updateRender();
    // Refills a pooled row with the data of row `index` (from 1).
    void render(ListItem& row, int index);
    int rowCount() const { return static_cast<int>(itemData.size()); }
    // The pooled rows in position order, the first and the last (null in an empty pool).
    std::vector<std::shared_ptr<ListItem>> pooledRows() const;
    ListItem* firstRow() const;
    ListItem* lastRow() const;

  private:
    friend std::shared_ptr<ListView> newList(ListParams params);
    ListView() = default;
    void addTouchArea();
    bool touchAreaFocus_ = false;  // the touch area holds the touch focus
    engine::Connection touchAreaTouch_;
};

std::shared_ptr<ListView> newList(ListParams params);
// One row group for the data, showing row id.
std::shared_ptr<ListItem> newListItem(const RenderParams& params, const engine::Value& data, int id);
// The per-frame steps (attached and detached by the list itself; public for tests).
void showHighlight();
void scrollList(double frameTime);

// The list the module serves now.
std::shared_ptr<ListView> currentList();
// Velocity of the glide, in points per ms.
double velocity();
bool gliding();
// Back to a module that serves no list, selection off (tests).
void resetModule();

}  // namespace qv::QVTableView
