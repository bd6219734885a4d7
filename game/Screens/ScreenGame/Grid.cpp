/*
 * Runs the puzzle board: touches trace a path over neighbouring blocks, a long enough path flies
 * together and may fuse, and the gaps are refilled from hidden rows above. The matrix changes at
 * once while the pictures follow by tweens, so the rules work on final cells even during a fall.
 * Each gravity run is a Pass counted in outstanding_; when the last one lands, capsules at the
 * column bottoms are removed and the refill repeats until none is left there. Public operations
 * hold a Busy, which queues ended passes until the outermost one finishes, and the functions
 * ending in Now do the work beneath it.
 */
#include "game/Screens/ScreenGame/Grid.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Error.h"
#include "engine/display/Mask.h"
#include "engine/input/Input.h"
#include "game/Sprites/SpriteFusion.h"
#include "qvlibrary/core/QVUtil.h"

namespace game {
namespace {

using States = qv::StateMachine<Grid>::States;

// One constant table serves all boards. kGridInputBeginPath acts as a toggle: it opens a path from
// the default state and, sent again while editing, leads back to it. A joining board gets back to
// default only through updating.
std::shared_ptr<const States> gridStates() {
    static const auto states = std::make_shared<const States>(States{
        {kGridStateDefault, {.transitionTable = {{kGridInputBeginPath, kGridStateEditingPath}}}},
        {kGridStateEditingPath,
         {.transitionTable = {{kGridInputBeginJoining, kGridStateJoiningPath},
                              {kGridInputBeginPath, kGridStateDefault}}}},
        {kGridStateJoiningPath, {.transitionTable = {{kGridInputStartUpdate, kGridStateUpdating}}}},
        {kGridStateUpdating, {.transitionTable = {{kGridInputFinishUpdate, kGridStateDefault}}}},
    });
    return states;
}

std::string cellName(int col, int row) {
    return std::to_string(col) + ", " + std::to_string(row);
}

engine::Table blockList(const std::vector<Grid::BlockRef>& blocks) {
    engine::Table list;
    for (const auto& b : blocks) list.append(engine::Value(b));
    return list;
}

// Refuses what would make the board reach outside its matrix.
void checkParams(const Grid::Params& p, int rowsOffset) {
    const auto& d = p.dimensions;
    const std::string where = "ERROR : Grid : new - ";
    engine::qvAssert(d.columns >= 1 && d.rows >= 1, where + "columns and rows must be at least 1");
    engine::qvAssert(d.columnsOffset >= 0, where + "columnsOffset must not be negative");
    // A refill stacks one block per empty visible cell upward from rowsOffset. With 8 rows and
    // rowsOffset 8, an empty column uses rows 8 down to 1; with rowsOffset 7 the last one would
    // need row 0.
    engine::qvAssert(rowsOffset >= d.rows,
                     where + "rowsOffset must be at least rows, for the refill's spawn rows");
    engine::qvAssert(p.blockSize.width > 0 && p.blockSize.height > 0, where + "blockSize must be positive");
    if (!p.initialConfiguration) return;
    const engine::Table& layout = *p.initialConfiguration;
    engine::qvAssert(layout.length() <= d.rows, where + "initialConfiguration has more rows than the board");
    for (int64_t r = 1; r <= layout.length(); ++r) {
        auto row = layout.get(r).tableOrNone();
        engine::qvAssert(row.has_value(),
                         where + "initialConfiguration row " + std::to_string(r) + " is not a list");
        engine::qvAssert(
            row->length() <= d.columns + d.columnsOffset,
            where + "initialConfiguration row " + std::to_string(r) + " has more cells than the board");
        for (int64_t c = 1; c <= row->length(); ++c) {
            // Empty cells are allowed: init() skips them and the initial fill draws a block there.
            const engine::Value cell = row->get(c);
            engine::qvAssert(
                isEmptyCell(cell) || (cell.isText() && isBlockType(cell.asText())),
                where + "initialConfiguration cell " + cellName(int(c), int(r)) + " is not a block type");
        }
    }
}

}  // namespace

// Marks a public operation in progress. Gravity passes that end meanwhile (a block's move
// finished early) are handled when the outermost operation is done, never in the middle of one.
class Grid::Busy {
  public:
    // keep_ owns the board for the length of the operation, so a callback that drops the last
    // outside reference cannot destroy it before the destructor reads busy_.
    explicit Busy(Grid& grid) : grid_(grid), keep_(grid.weakSelf().lock()) { ++grid_.busy_; }
    // Draining can refill the board, and the assertions on that way may throw, hence
    // noexcept(false). While another exception unwinds, nothing is drained: the passes stay queued
    // for the next outermost operation.
    ~Busy() noexcept(false) {
        if (--grid_.busy_ == 0 && std::uncaught_exceptions() == 0) grid_.drainPasses();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

  private:
    Grid& grid_;
    std::shared_ptr<Grid> keep_;
};

// ---------------------------------------------------------------- making the board

std::shared_ptr<Grid> Grid::create(Params params) {
    // Without an explicit offset there are as many spawn rows as visible rows.
    const int rowsOffset = params.dimensions.rowsOffset.value_or(params.dimensions.rows);
    checkParams(params, rowsOffset);

    std::shared_ptr<Grid> grid(new Grid());
    Grid& g = *grid;
    g.columns_ = params.dimensions.columns;
    g.rows_ = params.dimensions.rows;
    g.columnsOffset_ = params.dimensions.columnsOffset;
    g.rowsOffset_ = rowsOffset;
    g.blockSize_ = params.blockSize;
    g.initialConfiguration_ = std::move(params.initialConfiguration);
    g.blockTypes = std::move(params.blockTypes);
    g.numberedBlocks = std::move(params.numberedBlocks);
    g.capsuleBlocks = std::move(params.capsuleBlocks);
    g.moveAnimationDelay = params.moveAnimationDelay;
    g.moveAnimationTime = params.moveAnimationTime;
    g.minPathLength = params.minPathLength;
    g.draw_ = params.draw ? std::move(params.draw) : GridRules::randomDraw();
    g.notifications_ = params.notifications;
    // All cells start empty; init() is what puts blocks on the board.
    g.matrix_.assign(static_cast<size_t>(g.matrixColumns() * g.matrixRows()), nullptr);

    const double w = g.gridWidth(), h = g.gridHeight();
    g.area = engine::Rect::create({.width = w,
                                   .height = h,
                                   .fill = {19, 15, 21, 255},
                                   .referencePoint = engine::ReferencePoint::topLeft});
    g.area->isVisible = false;
    g.insert(g.area);

    // The frame and the mask sit on the visible half, below the spawn rows.
    const double cx = w / 2, cy = 3 * h / 4;
    auto [sheet, info] = qv::newImageSheet(std::string(gameResourcesFolder) + "Game-sheet.png",
                                           std::string(gameResourcesPath) + "Game-sheet");
    // The frame is optional: without the sheet g.frame stays null and the board works undecorated.
    if (sheet && info) g.frame = qv::imageFromImageSheet(sheet, info, "grid");
    if (g.frame) {
        g.frame->x = cx;
        g.frame->y = cy;
        g.insert(g.frame);
    }
    if (auto mask = engine::Mask::create(std::string(gameResourcesFolder) + "mask_grid.png")) {
        g.setMask(mask);
        g.maskX = cx;
        g.maskY = cy;
    }

    // The state machine comes before the listeners because touch() reads state(). Both steps
    // follow construction, since weakSelf() needs a board that a shared_ptr already owns.
    g.addStateMachine(g, {.initialState = kGridStateDefault, .states = gridStates()});
    g.addEventListeners();
    return grid;
}

Grid::~Grid() = default;

// Callbacks kept by tweens, timers and listeners capture this weak handle, so that they do not
// keep the board alive, and lock it before each use.
std::weak_ptr<Grid> Grid::weakSelf() {
    return std::static_pointer_cast<Grid>(self());
}

qv::QVNotification& Grid::centre() const {
    return notifications_ ? *notifications_ : qv::QVNotification::shared();
}

// ---------------------------------------------------------------- cells

bool Grid::inMatrix(int col, int row) const {
    return col >= 1 && col <= matrixColumns() && row >= 1 && row <= matrixRows();
}

// Cells are stored column after column with coordinates from 1: with 16 matrix rows, (2, 3) is
// index 1 * 16 + 2 = 18. There is no range check here, so callers pass cells known to be inside;
// blockAt() is the checked way to read.
Grid::BlockRef& Grid::cell(int col, int row) {
    return matrix_[static_cast<size_t>((col - 1) * matrixRows() + row - 1)];
}

Grid::BlockRef Grid::blockAt(int col, int row) const {
    if (!inMatrix(col, row)) return nullptr;
    return matrix_[static_cast<size_t>((col - 1) * matrixRows() + row - 1)];
}

// A block keeps its col and row after it has left the matrix, so only identity with the cell's
// content tells whether it is still on the board. For a block flying to a join this is false, even
// if another block has taken its old cell.
bool Grid::holds(const Block& block) const {
    return blockAt(block.col, block.row).get() == &block;
}

void Grid::loopMatrix(const std::function<void(const BlockRef&, int, int)>& fn) const {
    for (int col = 1; col <= matrixColumns(); ++col)
        for (int row = 1; row <= matrixRows(); ++row) fn(blockAt(col, row), col, row);
}

// Only forgets the references; the blocks stay in the display group. That is why init() clears an
// occupied board first.
void Grid::initializeMatrix() {
    std::fill(matrix_.begin(), matrix_.end(), nullptr);
}

// Reduces a column to kinds of cell, top row first (index 0 is row 1), so that GridRules can plan
// without touching blocks.
GridRules::Column Grid::column(int col) const {
    const size_t rows = static_cast<size_t>(matrixRows());
    GridRules::Column cells(rows, GridRules::CellKind::empty);
    // A column is contiguous in matrix_, so one pointer to its row 1 is enough.
    const BlockRef* cell = &matrix_[static_cast<size_t>(col - 1) * rows];
    for (size_t row = 0; row < rows; ++row)
        if (cell[row])
            cells[row] = cell[row]->isBrick() ? GridRules::CellKind::brick : GridRules::CellKind::block;
    return cells;
}

// Gives the top left corner of the cell: with blocks 50 wide, column 3 starts at x = 100.
engine::Point Grid::positionForCoordinates(int col, int row) const {
    return {(col - 1) * blockWidth(), (row - 1) * blockHeight()};
}

// Rounding up makes a point on an edge belong to the cell before it: with blocks 50 wide, x = 100
// gives column 2 and x = 100.5 gives column 3. x = 0 gives column 0, which blockAt() answers with
// null.
std::pair<int, int> Grid::coordinatesForPosition(double x, double y) const {
    return {static_cast<int>(std::ceil(x / blockWidth())), static_cast<int>(std::ceil(y / blockHeight()))};
}

// ---------------------------------------------------------------- touches and paths

Grid::BlockRef Grid::getBlockForTouch(const engine::input::TouchEvent& event) const {
    const engine::Point local = contentToLocal(event.x, event.y);
    auto [col, row] = coordinatesForPosition(local.x, local.y);
    return blockAt(col, row);
}

// A finger that goes down places a joker, waits for the board or begins a path; later events count
// only if their id matches waitingTouch_ or pathTouch_. Every branch returns false.
bool Grid::touch(const engine::input::TouchEvent& event) {
    Busy busy(*this);
    using engine::input::TouchPhase;
    if (event.phase == TouchPhase::began) {
        BlockRef block = getBlockForTouch(event);
        if (!block) return false;
        // Tested before the state, so a joker can also be placed while blocks fall or a path is
        // traced. The tap takes no focus, and the flag is left set here.
        if (shouldAddJoker) {
            addJokerBlockNow(block->col, block->row);
            return false;
        }
        if (state() != kGridStateDefault) {
            // Too early (a join still settles, or another finger traces): this finger begins its
            // path at its first move once the board is free again. One finger waits at a time.
            if (waitingTouch_) return false;
            engine::input::router().setFocus(self(), event.id);
            waitingTouch_ = event.id;
            return false;
        }
        engine::input::router().setFocus(self(), event.id);
        pathTouch_ = event.id;
        beginPathNow(block);
        return false;
    }
    if (waitingTouch_ == event.id) {
        if (event.phase == TouchPhase::moved) {
            if (state() != kGridStateDefault || path_) return false;
            BlockRef block = getBlockForTouch(event);
            if (!block) return false;
            // The id is handed over by hand instead of through releaseWaitingTouch(), because that
            // would give up the focus the finger still needs for its path.
            waitingTouch_.reset();
            pathTouch_ = event.id;
            beginPathNow(block);
        } else if (event.phase == TouchPhase::ended || event.phase == TouchPhase::cancelled) {
            releaseWaitingTouch();
        }
        return false;
    }
    // Only the touch that began the path moves or ends it.
    if (state() != kGridStateEditingPath || !path_ || pathTouch_ != event.id) return false;
    switch (event.phase) {
        case TouchPhase::moved: {
            BlockRef block = getBlockForTouch(event);
            if (!block) break;
            // Going back over the path does not shorten it; it only moves lastBlock, the place
            // where the join will gather and the fused block appear.
            if (isInPath(*block)) {
                path_->lastBlock = block;
            } else if (!isBlockAdjacentToPath(*path_, *block).empty() &&
                       GridRules::pathAccepts(path_->type, block->type())) {
                addBlockToPath(block);
            }
            break;
        }
        case TouchPhase::ended:
            releaseFocus();
            endPathNow();
            break;
        case TouchPhase::cancelled:
            // A touch the platform took away leaves no path behind to block the next one.
            releaseFocus();
            destroyPathNow();
            break;
        case TouchPhase::began:
            break;
    }
    return false;
}

// Focus is given back only if the router still assigns this finger to the board, so that a focus
// taken since by another object is left alone. The id is forgotten either way.
void Grid::releaseTouch(std::optional<int>& id) {
    if (!id) return;
    if (engine::input::router().focus(*id).get() == this) engine::input::router().setFocus(nullptr, *id);
    id.reset();
}

void Grid::releaseFocus() {
    releaseTouch(pathTouch_);
}

void Grid::releaseWaitingTouch() {
    releaseTouch(waitingTouch_);
}

bool Grid::isInPath(const Block& block) const {
    if (!path_) return false;
    return std::any_of(path_->blocks.begin(), path_->blocks.end(),
                       [&](const BlockRef& b) { return b.get() == &block; });
}

// Lists the path blocks that touch the given one. touch() only asks whether there are any, so a
// path may branch from any of its blocks, not just from the latest.
std::vector<Grid::BlockRef> Grid::isBlockAdjacentToPath(const Path& path, const Block& block) const {
    std::vector<BlockRef> touching;
    for (const auto& b : path.blocks)
        if (b.get() != &block && GridRules::isAdjacent(b->col, b->row, block.col, block.row))
            touching.push_back(b);
    return touching;
}

void Grid::beginPath(const BlockRef& block) {
    Busy busy(*this);
    beginPathNow(block);
}

// Expects the default state, since the same input sent while editing would close the path instead.
// lastBlock starts null; joinPathNow() then falls back to the last block in the list.
void Grid::beginPathNow(const BlockRef& block) {
    transitionWithInput(kGridInputBeginPath);
    path_ = Path{block->type(), {block}, nullptr};
    checkPath();
}

void Grid::addBlockToPath(const BlockRef& block) {
    // A block may be in the path only once: a duplicate would count twice in the length that
    // decides the fusion.
    if (!path_ || !block || isInPath(*block)) return;
    path_->type = GridRules::pathTypeAfterAdding(path_->type, block->type());
    path_->blocks.push_back(block);
    path_->lastBlock = block;
    checkPath();
}

// Looks at the whole path again after each change, because one more block can make the numbers
// match or stop matching, and then every block has to change its look.
void Grid::checkPath() {
    if (!path_) return;
    std::vector<std::optional<int>> numbers;
    numbers.reserve(path_->blocks.size());
    for (const auto& b : path_->blocks) numbers.push_back(b->number());
    const char* input =
        GridRules::numbersMatch(numbers, numbers.size()) ? kBlockInputSelect : kBlockInputSelectIncomplete;
    // A snapshot: a block's action may not change the path, but the list must not move under it.
    const std::vector<BlockRef> blocks = path_->blocks;
    for (const auto& b : blocks) b->transitionWithInput(input);
}

// Blocks without a number enter the list as empty values, so its size is still the path length
// that is compared with minPathLength.
bool Grid::shouldJoinPath() const {
    if (!path_) return false;
    std::vector<std::optional<int>> numbers;
    for (const auto& b : path_->blocks) numbers.push_back(b->number());
    return GridRules::shouldJoin(numbers, minPathLength);
}

void Grid::endPath() {
    Busy busy(*this);
    endPathNow();
}

void Grid::endPathNow() {
    if (!path_) return;
    if (shouldJoinPath())
        joinPathNow();
    else
        destroyPathNow();
}

// Unlike destroyPathNow(), this gives the finger's focus back as well; touch() has done so already
// when it drops a path.
void Grid::destroyPath() {
    Busy busy(*this);
    releaseFocus();
    destroyPathNow();
}

void Grid::destroyPathNow() {
    if (!path_) return;
    // Sent while editing, this input leads back to default, the state that checkBottomsIfDue()
    // requires at the end.
    transitionWithInput(kGridInputBeginPath);
    const Path dropped = std::move(*path_);
    // Moving the path out leaves the optional engaged, so reset() is what ends the path. It comes
    // before the deselect inputs, which then find a board without a path.
    path_.reset();
    for (const auto& b : dropped.blocks) b->transitionWithInput(kBlockInputDeselect);
    // A pass that landed during the trace left its check of the bottoms undone; it is made up for
    // here.
    checkBottomsIfDue();
}

void Grid::joinPath() {
    Busy busy(*this);
    releaseFocus();
    joinPathNow();
}

void Grid::joinPathNow() {
    if (!path_) return;
    const Path joined = std::move(*path_);
    // The path is gone before the flights start, so nothing can extend or drop it while its blocks
    // are leaving.
    path_.reset();
    transitionWithInput(kGridInputBeginJoining);
    // Falling blocks land first, so the flights start from, and the fused block takes, real cells.
    for (const auto& b : joined.blocks) finishMove(*b, true);
    // lastBlock is null when the path never grew past its first block.
    const BlockRef last = joined.lastBlock ? joined.lastBlock : joined.blocks.back();
    // Centre and cell are copied now, because the block will have left the board when the flights
    // end. A 50 by 50 block at (100, 200) gives the centre (125, 225).
    const engine::Point centre{last->x + last->size().width / 2, last->y + last->size().height / 2};
    const int col = last->col, row = last->row;
    std::weak_ptr<Grid> weak = weakSelf();
    joinBlocksNow(joined.blocks, last,
                  [weak, type = joined.type, n = joined.blocks.size(), centre, col, row] {
                      if (auto grid = weak.lock()) grid->joinEnded(type, n, centre, col, row);
                  });
}

// Runs once, after the last flight. The refill follows even without a fusion, and its update takes
// the board out of the joining state.
void Grid::joinEnded(const std::string& type, size_t length, engine::Point centre, int col, int row) {
    Busy busy(*this);
    // The fused block takes its cell before fillNow() counts the gaps; otherwise the refill would
    // draw one block too many for this column.
    if (auto fused = GridRules::fusionType(type, length)) {
        makeFusionAnimation(centre.x, centre.y);
        addBlockNow(col, row, {.size = blockSize_, .type = *fused});
    }
    fillNow(false);
}

void Grid::joinBlocks(std::vector<BlockRef> blocks, const BlockRef& lastBlock, Completion completion) {
    Busy busy(*this);
    joinBlocksNow(std::move(blocks), lastBlock, std::move(completion));
}

void Grid::joinBlocksNow(std::vector<BlockRef> blocks, const BlockRef& lastBlock, Completion completion) {
    // Listeners are told while the blocks still hold their cells; removeBlocks() does the opposite
    // and notifies after the removal.
    centre().notify(kGridJoinedBlocksNotification, {blockList(blocks), engine::Value(lastBlock)});
    if (blocks.empty()) {
        if (completion) completion();
        return;
    }
    // Ends a running fall, so that the target read below is the block's final place and not a
    // point on the way.
    finishMove(*lastBlock, true);
    const double tx = lastBlock->x, ty = lastBlock->y;
    // All flights share one countdown and one completion. With three blocks it goes 3, 2, 1, 0,
    // and only the third landing calls the completion.
    auto remaining = std::make_shared<size_t>(blocks.size());
    auto done = std::make_shared<Completion>(std::move(completion));
    for (const auto& b : blocks) {
        finishMove(*b, true);
        // Cells are vacated at take-off, not on landing, and the capsule count goes down with
        // them. A block that is already off the board must not be counted again.
        if (holds(*b)) {
            cell(b->col, b->row) = nullptr;
            if (b->isCapsule()) --capsuleBlocksNum_;
        }
        b->transitionWithInput(kBlockInputCollect);
        std::weak_ptr<Block> weakBlock = b;
        // The last block gets a flight to its own place too, so the countdown matches the number
        // of blocks. The flight flag makes it start from where an earlier move would have ended.
        startMove(b, tx, ty, 400, 0, "outCirc", true, [weakBlock, remaining, done] {
            if (auto block = weakBlock.lock()) {
                block->stop();
                block->removeSelf();
            }
            if (--*remaining == 0 && *done) (*done)();
        });
    }
}

void Grid::makeFusionAnimation(double x, double y) {
    auto flash = SpriteFusion::create();
    // Without a flash the join goes on as usual; only the effect is left out.
    if (!flash) return;
    flash->x = x;
    flash->y = y;
    insert(flash);
    // addBlockNow() uses the size of this list to insert new blocks below the flashes, and
    // isSettled() waits until it is empty.
    flashes_.push_back(flash);
    std::weak_ptr<Grid> weak = weakSelf();
    std::weak_ptr<engine::Sprite> weakFlash = flash;
    // The listener belongs to the flash, so a strong capture of the flash would keep it alive in a
    // cycle.
    flash->addListener([weak, weakFlash](engine::Sprite&, const engine::SpriteEvent&) {
        auto grid = weak.lock();
        if (!grid) return;
        // Started through timers_, so pause() also holds back the removal. If stop() cancels it,
        // the flash stays until clearNow().
        grid->timers_.startTimer(100, [weak, weakFlash] {
            auto grid = weak.lock();
            auto flash = weakFlash.lock();
            if (!grid || !flash) return;
            std::erase(grid->flashes_, flash);
            flash->removeSelf();
        });
    });
    flash->play();
}

// Paused moves stay in moves_, so isSettled() keeps answering false until they have resumed and
// landed.
void Grid::pause() {
    timers_.pauseAllTimers();
    tweens_.pauseAllTransitions();
}

void Grid::resume() {
    timers_.resumeAllTimers();
    tweens_.resumeAllTransitions();
}

void Grid::stop() {
    // Goes through the children and not the matrix, because blocks flying to a join or shrinking
    // away have already left their cells.
    for (const auto& child : children())
        if (auto block = std::dynamic_pointer_cast<Block>(child)) block->stop();
    timers_.stopAllTimers();
    tweens_.cancelAllTransitions();
    // The cancelled moves never end: nothing waits for them any more.
    moves_.clear();
    outstanding_ = 0;
    endedPasses_.clear();
}

void Grid::addEventListeners() {
    // A second call changes nothing while the listener is connected, so no touch is handled twice.
    if (touch_.connected()) return;
    std::weak_ptr<Grid> weak = weakSelf();
    touch_ = engine::input::router().addTouchListener(self(), [weak](const engine::input::TouchEvent& event) {
        auto grid = weak.lock();
        return grid ? grid->touch(event) : false;
    });
    // The mask shows only the visible rows, but a block in a spawn row can still be touched.
    engine::input::router().setHitTestMasked(self(), false);
}

void Grid::removeEventListeners() {
    touch_.disconnect();
    releaseWaitingTouch();
    // No release can reach the board any more: a path being traced is dropped now.
    if (path_ && state() == kGridStateEditingPath) destroyPath();
}

// ---------------------------------------------------------------- refill

void Grid::init() {
    Busy busy(*this);
    bool occupied =
        std::any_of(matrix_.begin(), matrix_.end(), [](const BlockRef& b) { return b != nullptr; });
    if (occupied) clearNow();
    initializeMatrix();
    // The layout describes the visible rows only: with rowsOffset_ 8, its row 1 goes to matrix row
    // 9. Gaps and rows it leaves out are filled by the initial fill below.
    if (initialConfiguration_) {
        const engine::Table& layout = *initialConfiguration_;
        for (int64_t r = 1; r <= layout.length(); ++r) {
            const engine::Table row = layout.get(r).asTable();
            for (int64_t c = 1; c <= row.length(); ++c) {
                const engine::Value type = row.get(c);
                if (!type.isText()) continue;
                addBlockNow(int(c), int(r) + rowsOffset_, {.size = blockSize_, .type = type.asText()});
            }
        }
    }
    fillNow(true);
}

void Grid::fill(bool initial) {
    Busy busy(*this);
    fillNow(initial);
}

// The initial fill puts blocks straight into the visible cells; a refill puts them into the spawn
// rows and lets gravity bring them down. Both end in an update, so the bottoms are checked either
// way.
void Grid::fillNow(bool initial) {
    for (int col = 1; col <= matrixColumns(); ++col) {
        if (initial) {
            for (int row = rowsOffset_ + 1; row <= matrixRows(); ++row)
                if (!blockAt(col, row)) addBlockNow(col, row, sortBlockParams(col, row));
        } else {
            // Three gaps with rowsOffset_ 8 spawn at rows 8, 7 and 6. These cells must be free,
            // since addBlockNow() refuses an occupied one.
            const int k = GridRules::emptyVisibleCells(column(col), rows_);
            for (int i = 0; i < k; ++i)
                addBlockNow(col, rowsOffset_ - i, sortBlockParams(col, rowsOffset_ - i));
        }
    }
    updateNow();
}

void Grid::update() {
    Busy busy(*this);
    updateNow();
}

void Grid::updateNow() {
    transitionWithInput(kGridInputStartUpdate);
    // The pass is shared by the completions of its falls, each of which takes one off pending. A
    // later update gets its own Pass, so several can be under way together.
    auto pass = std::make_shared<Pass>();
    ++outstanding_;
    std::weak_ptr<Grid> weak = weakSelf();
    for (int col = 1; col <= matrixColumns(); ++col) {
        // The plan is made from the column as it stands before its blocks move. It is carried out
        // in the given order, and each target must be free by its turn, or
        // setBlockCoordinatesNow() refuses the move.
        for (const GridRules::Fall& fall : GridRules::planColumnGravity(column(col))) {
            // Counted before the move starts, so that its completion always finds itself in the
            // count.
            ++pass->pending;
            setBlockCoordinatesNow(blockAt(col, fall.fromRow), col, fall.toRow, true, [weak, pass] {
                if (auto grid = weak.lock()) grid->moveEnded(pass);
            });
        }
    }
    // Until this is set, a count that drops to 0 midway through the loop does not end the pass;
    // the next line does it instead. That line also ends a pass in which nothing falls.
    pass->planned = true;
    if (pass->pending == 0) passEnded(pass);
}

void Grid::moveEnded(const std::shared_ptr<Pass>& pass) {
    if (--pass->pending == 0 && pass->planned) passEnded(pass);
}

// While an operation runs, the pass only joins the queue, and the outermost Busy finishes it.
void Grid::passEnded(const std::shared_ptr<Pass>& pass) {
    endedPasses_.push_back(pass);
    if (busy_ == 0) drainPasses();
}

void Grid::drainPasses() {
    // Passes that end during finishPass() are picked up by the loop below, so a chain of refills
    // runs as repetition and not as ever deeper calls.
    if (draining_) return;
    draining_ = true;
    ++busy_;
    // Restores the flag and the counter even if finishPass() throws; otherwise the board would
    // never drain again.
    struct Reset {
        Grid& grid;
        ~Reset() { grid.draining_ = false, --grid.busy_; }
    } reset{*this};
    auto keep = weakSelf().lock();
    while (!endedPasses_.empty()) {
        // Taken off before it is handled, because checkBottomsIfDue() reads an empty queue as no
        // pass left to do the check.
        endedPasses_.pop_front();
        finishPass();
    }
}

void Grid::finishPass() {
    --outstanding_;
    // The last pass to land checks the bottoms; a path traced or joined meanwhile owns the cells
    // until it is done with them.
    if (outstanding_ > 0) {
        verifyPending_ = true;
        return;
    }
    // Leads back to default only from updating. If a path is being traced or joined, the state
    // stays as it is and the check is postponed: dropping the path makes up for it, and a join
    // brings its own refill.
    transitionWithInput(kGridInputFinishUpdate);
    if (state() == kGridStateDefault)
        checkBottoms();
    else
        verifyPending_ = true;
}

// Either the board is at rest and listeners hear of it, or capsules were removed and a refill
// starts a new pass that ends here again.
void Grid::checkBottoms() {
    verifyPending_ = false;
    if (verifyNow())
        centre().notify(kGridUpdateNotification);
    else
        fillNow(false);
}

void Grid::checkBottomsIfDue() {
    // With a pass still falling or queued nothing is done, because the end of that pass makes the
    // check itself.
    if (verifyPending_ && state() == kGridStateDefault && outstanding_ == 0 && endedPasses_.empty())
        checkBottoms();
}

// Removes the capsules it finds but does not refill; after false, the caller has to call fill().
bool Grid::verify() {
    Busy busy(*this);
    return verifyNow();
}

// Returns true when no capsule lies at a column's bottom. Otherwise the capsules are collected
// first and removed together, so one notification covers them all.
bool Grid::verifyNow() {
    std::vector<BlockRef> capsules;
    for (int col = 1; col <= matrixColumns(); ++col) {
        const int bottom = GridRules::columnBottom(column(col));
        if (bottom < 1) continue;
        BlockRef b = blockAt(col, bottom);
        if (b && b->isCapsule()) capsules.push_back(b);
    }
    if (capsules.empty()) return true;
    removeBlocks(capsules);
    return false;
}

Grid::BlockRef Grid::addBlock(int col, int row, std::optional<BlockParams> params) {
    Busy busy(*this);
    // Checked before sortBlockParams(), so that a refused call uses up no draw. addBlockNow()
    // repeats the check for its other callers.
    engine::qvAssert(inMatrix(col, row),
                     "ERROR : Grid : addBlock - cell " + cellName(col, row) + " is outside the board");
    return addBlockNow(col, row, params ? *params : sortBlockParams(col, row));
}

Grid::BlockRef Grid::addBlockNow(int col, int row, const BlockParams& params) {
    engine::qvAssert(inMatrix(col, row), [&] {
        return "ERROR : Grid : addBlock - cell " + cellName(col, row) + " is outside the board";
    });
    engine::qvAssert(!blockAt(col, row), [&] {
        return "ERROR : Grid : addBlock - cell " + cellName(col, row) + " already holds a block";
    });
    BlockRef block = Block::create(params);
    // This count feeds the spawn rule, so each way off the board has to take a capsule out of it
    // again.
    if (block->isCapsule()) ++capsuleBlocksNum_;
    // Below any fusion flash, which stays on top until it ends.
    insert(numChildren() - flashes_.size(), block);
    // Placed without a tween; a block in a spawn row first moves when an update plans its fall.
    setBlockCoordinatesNow(block, col, row, false, {});
    return block;
}

void Grid::removeBlock(const BlockRef& block) {
    Busy busy(*this);
    removeBlockNow(block);
}

void Grid::removeBlockNow(const BlockRef& block) {
    if (!block) return;
    // Ending the move also runs its completion, so a pass or a join waiting for this block still
    // reaches its end.
    finishMove(*block, true);
    // The cell is free from here on, although the picture may still be shrinking.
    if (holds(*block)) {
        cell(block->col, block->row) = nullptr;
        if (block->isCapsule()) --capsuleBlocksNum_;
    }
    std::weak_ptr<Block> weak = block;
    block->transitionWithInput(kBlockInputCollect, Block::withCallback([weak] {
                                   if (auto b = weak.lock()) {
                                       b->stop();
                                       b->removeSelf();
                                   }
                               }));
    // If the input did not bring the block to the collected state, it is taken off at once instead
    // of being left to the callback.
    if (block->state() != kBlockStateCollected) {
        block->stop();
        block->removeSelf();
    }
}

void Grid::removeBlocks(const std::vector<BlockRef>& blocks) {
    Busy busy(*this);
    for (const auto& b : blocks) removeBlockNow(b);
    centre().notify(kGridRemovedBlocksNotification, {blockList(blocks)});
}

bool Grid::addJokerBlock(int col, int row) {
    Busy busy(*this);
    return addJokerBlockNow(col, row);
}

bool Grid::addJokerBlockNow(int col, int row) {
    BlockRef block = blockAt(col, row);
    // Capsules, bricks, jokers and empty cells are refused, with false and no change to the board.
    if (!block || block->isCapsule() || block->isBrick() || block->type() == kJokerType) return false;
    // A block of the path being traced stays: the path would hold a removed block.
    if (isInPath(*block)) return false;
    // Removal frees the cell at once, so the joker can enter while the old block is still
    // disappearing.
    removeBlockNow(block);
    addBlockNow(col, row, {.size = blockSize_, .type = kJokerType});
    centre().notify(kGridAddedJokerBlockNotification);
    return true;
}

void Grid::setBlockCoordinates(const BlockRef& block, int col, int row, bool animated,
                               Completion completion) {
    Busy busy(*this);
    setBlockCoordinatesNow(block, col, row, animated, std::move(completion));
}

void Grid::setBlockCoordinatesNow(const BlockRef& block, int col, int row, bool animated,
                                  Completion completion) {
    engine::qvAssert(inMatrix(col, row), [&] {
        return "ERROR : Grid : setBlockCoordinates - cell " + cellName(col, row) + " is outside the board";
    });
    const BlockRef there = blockAt(col, row);
    engine::qvAssert(!there || there == block, [&] {
        return "ERROR : Grid : setBlockCoordinates - cell " + cellName(col, row) + " already holds a block";
    });
    // Must be worked out before col and row are overwritten, since it measures the distance from
    // the block's present cell.
    const MoveTiming timing = calculateGridAnimationTime(*block, col, row);
    if (holds(*block)) cell(block->col, block->row) = nullptr;
    // The matrix takes the new cell at once, even for an animated move, so planning and touches
    // see the block where it will land.
    cell(col, row) = block;
    block->col = col;
    block->row = row;
    const engine::Point to = positionForCoordinates(col, row);
    if (!animated) {
        // No jump to the old target is needed, as the position is set next. The completion of the
        // earlier move still runs.
        finishMove(*block, false);
        block->x = to.x;
        block->y = to.y;
        if (completion) completion();
        return;
    }
    startMove(block, to.x, to.y, timing.time, timing.delay, "linear", false, std::move(completion));
}

// moveAnimationTime is the time for a move across the full visible height or width. With 8 rows
// and 800 ms, a fall of 2 rows gives 2 / 8 * 800 = 200 ms; a diagonal move uses the root of the
// squared fractions. The delay is the same for every distance.
Grid::MoveTiming Grid::calculateGridAnimationTime(const Block& block, int col, int row) const {
    const double dc = double(col - block.col) / columns_;
    const double dr = double(row - block.row) / rows_;
    return {moveAnimationTime * std::sqrt(dc * dc + dr * dr), moveAnimationDelay};
}

// The choice depends on the row, the capsules now on the board and draw_, not on the column. As
// each new block can change the capsule count, parameters are drawn one block at a time, just
// before it is added.
BlockParams Grid::sortBlockParams(int /*col*/, int row) {
    const GridRules::Spawn spawn = GridRules::spawnRule({blockTypes, numberedBlocks, capsuleBlocks, rows_},
                                                        capsuleBlocksNum_, row, draw_);
    return {.size = blockSize_, .type = spawn.type, .number = spawn.number};
}

void Grid::clear() {
    Busy busy(*this);
    clearNow();
}

void Grid::clearNow() {
    timers_.stopAllTimers();
    tweens_.cancelAllTransitions();
    // Blocks off the board already (flying to a join, shrinking away) would never end now: their
    // flights are cancelled, and a finished game stopped their shrinking. They go at once, so that
    // none stays frozen under the new board.
    for (const auto& child : std::vector<engine::DisplayObjectRef>(children())) {
        // The loop runs over a copy of the children, because removeSelf() changes the list.
        auto block = std::dynamic_pointer_cast<Block>(child);
        if (!block || holds(*block)) continue;
        block->stop();
        block->removeSelf();
    }
    // Dropped without running their completions. It must happen before the removals below, whose
    // finishMove() would otherwise end old passes or joins into the new board.
    moves_.clear();
    outstanding_ = 0;
    endedPasses_.clear();
    verifyPending_ = false;
    for (const auto& flash : flashes_) flash->removeSelf();
    flashes_.clear();
    releaseFocus();
    releaseWaitingTouch();
    // Reset directly and not through destroyPathNow(), which would deselect blocks about to go and
    // might start a check of the bottoms.
    path_.reset();
    // The copy is needed: removeBlockNow() takes its block by reference and nulls the cell, so a
    // reference into matrix_ would become null while it is in use.
    for (const BlockRef& b : std::vector<BlockRef>(matrix_.begin(), matrix_.end()))
        if (b) removeBlockNow(b);
    capsuleBlocksNum_ = 0;
    // Comes last, and returns the state machine to its start from whatever state the board was in.
    resetState();
}

// Falls, flights, queued passes and flashes all count as unrest. Blocks that shrink after
// removeBlockNow() do not, as they are not in moves_.
bool Grid::isSettled() const {
    return state() == kGridStateDefault && !path_ && moves_.empty() && outstanding_ == 0 &&
           endedPasses_.empty() && flashes_.empty();
}

// ---------------------------------------------------------------- moves

void Grid::startMove(const BlockRef& block, double x, double y, double time, double delay, const char* easing,
                     bool flight, Completion done) {
    // A block has at most one move. For a flight the earlier move jumps to its end first; a new
    // fall goes on from where the picture is now, so a block caught halfway does not jump.
    finishMove(*block, flight);
    std::weak_ptr<Grid> weak = weakSelf();
    // The raw pointer serves only as a key and is never followed. The Move holds the block itself,
    // so the address cannot pass to another block while the entry exists.
    const Block* key = block.get();
    qv::TweenRef tween = qv::QVTransitionImproved::to(
        block,
        {.x = x, .y = y, .time = time, .delay = delay, .transition = easing, .onComplete = [weak, key] {
             if (auto grid = weak.lock()) grid->moveCompleted(key);
         }});
    tweens_.startTransition(tween);
    moves_[key] = Move{block, tween, x, y, flight, std::move(done)};
}

// Ends a move early but still runs its completion, because passes and joins count on one call per
// move. With no move under way it does nothing.
void Grid::finishMove(const Block& block, bool jumpToEnd) {
    auto it = moves_.find(&block);
    if (it == moves_.end()) return;
    Move move = std::move(it->second);
    // The entry goes before the completion runs, so that the completion can start a new move of
    // the same block. The local Move keeps the block alive meanwhile.
    moves_.erase(it);
    qv::QVTransitionImproved::cancel(move.tween);
    if (jumpToEnd) move.block->x = move.x, move.block->y = move.y;
    if (move.done) move.done();
}

void Grid::moveCompleted(const Block* block) {
    auto it = moves_.find(block);
    // A move already ended by finishMove() or cleared has no entry, so its completion cannot run a
    // second time.
    if (it == moves_.end()) return;
    // Tweens complete outside any public operation, so this Busy makes a pass ended by the last
    // landing drain as soon as the function returns.
    Busy busy(*this);
    Move move = std::move(it->second);
    moves_.erase(it);
    if (move.done) move.done();
}

}  // namespace game
