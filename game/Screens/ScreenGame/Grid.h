#pragma once
// The board: a matrix of cells holding blocks, with hidden spawn rows above the visible ones.
//
// The player's side: a touch on a block begins a path, moving over neighbouring blocks of the
// path's type (diagonals included, jokers matching every type) grows it, and releasing joins a
// valid path: its blocks fly to the block touched last and vanish, and three or more colour or
// double blocks fuse into a stronger block there. A path begins only in kGridStateDefault: a
// finger that comes down on a block while a join settles begins its path at its first move once
// the board is free again, so a quick swipe after a join is not lost. The board's side: filling at the start,
// a refill after every join, gravity past bricks, the spawn rule, capsules collected at the bottom of their
// columns, joker placement and clearing for a restart. The board reports through the notification
// centre ("joinedBlock", "removedBlocks", "addedJokerBlock", "gridUpdated"); it knows nothing of
// scores, goals or the clock.
//
// Rows 1 to rowsOffset are the spawn rows, the visible board follows below; the highest row is
// the bottom. Cells are (col, row) from 1. Coordinates are the board's own, with the origin at
// the top-left corner of spawn row 1.
//
// Every block moves by at most one tween at a time, held by the board: a new fall, a flight or a
// removal first finishes the block's running move, so every gravity pass completes. A pass that
// ends while a path is traced or joined, or while another pass still falls, leaves the check of
// the column bottoms for the moment the board is back in kGridStateDefault with nothing falling.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "engine/display/Geometry.h"
#include "engine/display/Group.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Sprite.h"
#include "engine/input/InputEvents.h"
#include "engine/runtime/Connection.h"
#include "game/Constants.h"
#include "game/Screens/ScreenGame/Block.h"
#include "game/Screens/ScreenGame/GameConfiguration.h"
#include "game/Screens/ScreenGame/GridRules.h"
#include "qvlibrary/core/QVNotification.h"
#include "qvlibrary/core/QVStateMachine.h"
#include "qvlibrary/core/QVTimer.h"
#include "qvlibrary/core/QVTransitionImproved.h"

namespace game {

inline constexpr const char* kGridStateDefault = "kGridStateDefault";
inline constexpr const char* kGridStateEditingPath = "kGridStateEditingPath";
inline constexpr const char* kGridStateJoiningPath = "kGridStateJoiningPath";
inline constexpr const char* kGridStateUpdating = "kGridStateUpdating";

inline constexpr const char* kGridInputBeginPath = "kGridInputBeginPath";
inline constexpr const char* kGridInputBeginJoining = "kGridInputBeginJoining";
inline constexpr const char* kGridInputStartUpdate = "kGridInputStartUpdate";
inline constexpr const char* kGridInputFinishUpdate = "kGridInputFinishUpdate";

struct GridDimensionsParams {
    int columns = 6;
    int rows = 15;
    int columnsOffset = 0;
    // Spawn rows above the visible ones; absent: as many as there are visible rows, the
    // fewest a refill needs.
    std::optional<int> rowsOffset = std::nullopt;
};

struct GridParams {
    GridDimensionsParams dimensions{};
    BlockSize blockSize{25, 25};
    // Rows from the top of the visible board, each a list of cells from the left; a cell is
    // kEmpty() or a block type (the levels place bricks).
    std::optional<engine::Table> initialConfiguration = std::nullopt;
    TypeList blockTypes{};
    NumberedBlocks numberedBlocks{};
    CapsuleBlocks capsuleBlocks{};
    double moveAnimationDelay = 5;
    double moveAnimationTime = 500;
    int minPathLength = 2;
    // The spawn rule's draws; absent: the process's generator.
    GridRules::Draw draw = {};
    // Where the board's notifications go; absent: the shared centre.
    qv::QVNotification* notifications = nullptr;
};

class Grid : public engine::Group, public qv::StateMachine<Grid> {
  public:
    using BlockRef = std::shared_ptr<Block>;
    using Completion = std::function<void()>;

    using Dimensions = GridDimensionsParams;
    using Params = GridParams;

    struct Path {
        std::string type;
        std::vector<BlockRef> blocks;  // in the order they joined
        BlockRef lastBlock;            // none until a second block joins or the first is touched again
    };

    // Fails with QVError for dimensions or a layout that would reach outside the matrix.
    static std::shared_ptr<Grid> create(Params params = {});
    ~Grid() override;

    // ---------------------------------------------------------------- cells

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int columnsOffset() const { return columnsOffset_; }
    int rowsOffset() const { return rowsOffset_; }
    int matrixColumns() const { return columns_ + columnsOffset_; }
    int matrixRows() const { return rows_ + rowsOffset_; }
    const BlockSize& blockSize() const { return blockSize_; }
    double blockWidth() const { return blockSize_.width; }
    double blockHeight() const { return blockSize_.height; }
    double gridWidth() const { return matrixColumns() * blockWidth(); }
    double gridHeight() const { return matrixRows() * blockHeight(); }

    bool inMatrix(int col, int row) const;
    // The block in the cell; null for an empty cell or one outside the matrix.
    BlockRef blockAt(int col, int row) const;
    // Calls fn(block or null, col, row) for every cell, column by column, each from row 1 down.
    void loopMatrix(const std::function<void(const BlockRef& block, int col, int row)>& fn) const;
    void initializeMatrix();

    engine::Point positionForCoordinates(int col, int row) const;
    std::pair<int, int> coordinatesForPosition(double x, double y) const;

    // ---------------------------------------------------------------- paths

    BlockRef getBlockForTouch(const engine::input::TouchEvent& event) const;
    // The board's touch listener; it never claims a touch.
    bool touch(const engine::input::TouchEvent& event);
    void beginPath(const BlockRef& block);
    void addBlockToPath(const BlockRef& block);
    // The path blocks the block touches (none: not adjacent).
    std::vector<BlockRef> isBlockAdjacentToPath(const Path& path, const Block& block) const;
    void checkPath();
    void endPath();
    bool shouldJoinPath() const;
    void joinPath();
    void destroyPath();
    void joinBlocks(std::vector<BlockRef> blocks, const BlockRef& lastBlock, Completion completion);
    void makeFusionAnimation(double x, double y);
    const std::optional<Path>& path() const { return path_; }
    bool isInPath(const Block& block) const;

    void pause();
    void resume();
    void stop();
    void addEventListeners();
    void removeEventListeners();
    bool listening() const { return touch_.connected(); }

    // ---------------------------------------------------------------- refill

    void init();
    void fill(bool initial);
    void update();
    // Collects the capsules at the bottom of their columns; true when there were none.
    bool verify();
    // Fails with QVError for a cell outside the matrix or one that already holds a block.
    BlockRef addBlock(int col, int row, std::optional<BlockParams> params = std::nullopt);
    void removeBlock(const BlockRef& block);
    void removeBlocks(const std::vector<BlockRef>& blocks);
    // True when a joker replaced the cell's block.
    bool addJokerBlock(int col, int row);
    void setBlockCoordinates(const BlockRef& block, int col, int row, bool animated,
                             Completion completion = {});
    struct MoveTiming {
        double time = 0;
        double delay = 0;
    };
    MoveTiming calculateGridAnimationTime(const Block& block, int col, int row) const;
    BlockParams sortBlockParams(int col, int row);
    void clear();

    // ---------------------------------------------------------------- settings set per wave

    TypeList blockTypes;
    NumberedBlocks numberedBlocks;
    CapsuleBlocks capsuleBlocks;
    bool shouldAddJoker = false;
    int minPathLength = 2;
    double moveAnimationTime = 500;
    double moveAnimationDelay = 5;

    int capsuleBlocksNum() const { return capsuleBlocksNum_; }
    const std::optional<engine::Table>& initialConfiguration() const { return initialConfiguration_; }

    // ---------------------------------------------------------------- activity

    // Blocks moving (falling or flying) right now.
    size_t movingBlocks() const { return moves_.size(); }
    // Gravity passes whose falls have not all ended.
    int passesFalling() const { return outstanding_; }
    // Nothing of the board runs: default state, no path, nothing moving, no flash.
    bool isSettled() const;

    std::shared_ptr<engine::Rect> area;
    std::shared_ptr<engine::Image> frame;  // the "grid" picture behind the blocks

    qv::TimerControls& timerControls() { return timers_; }
    qv::ImprovedTransitionControls& tweenControls() { return tweens_; }

  private:
    Grid() = default;
    class Busy;
    struct Move {
        BlockRef block;
        qv::TweenRef tween;
        double x = 0, y = 0;
        bool flight = false;
        Completion done;
    };
    struct Pass {
        int pending = 0;
        bool planned = false;
    };

    qv::QVNotification& centre() const;
    BlockRef& cell(int col, int row);
    bool holds(const Block& block) const;
    GridRules::Column column(int col) const;
    std::weak_ptr<Grid> weakSelf();
    void releaseTouch(std::optional<int>& id);
    void releaseFocus();
    void releaseWaitingTouch();

    void beginPathNow(const BlockRef& block);
    void endPathNow();
    void destroyPathNow();
    void joinPathNow();
    void joinEnded(const std::string& type, size_t length, engine::Point centre, int col, int row);
    void joinBlocksNow(std::vector<BlockRef> blocks, const BlockRef& lastBlock, Completion completion);

    void fillNow(bool initial);
    void updateNow();
    bool verifyNow();
    BlockRef addBlockNow(int col, int row, const BlockParams& params);
    void removeBlockNow(const BlockRef& block);
    bool addJokerBlockNow(int col, int row);
    void setBlockCoordinatesNow(const BlockRef& block, int col, int row, bool animated,
                                Completion completion);
    void clearNow();

    void startMove(const BlockRef& block, double x, double y, double time, double delay, const char* easing,
                   bool flight, Completion done);
    // Ends the block's running move now: its tween stops, its completion runs.
    void finishMove(const Block& block, bool jumpToEnd);
    void moveCompleted(const Block* block);
    void moveEnded(const std::shared_ptr<Pass>& pass);
    void passEnded(const std::shared_ptr<Pass>& pass);
    void drainPasses();
    void finishPass();
    void checkBottoms();
    void checkBottomsIfDue();

    int columns_ = 6, rows_ = 15, columnsOffset_ = 0, rowsOffset_ = 15;
    BlockSize blockSize_{25, 25};
    std::optional<engine::Table> initialConfiguration_;
    GridRules::Draw draw_;
    qv::QVNotification* notifications_ = nullptr;

    std::vector<BlockRef> matrix_;  // column-major: (col, row) at (col - 1) * matrixRows() + row - 1
    int capsuleBlocksNum_ = 0;
    std::optional<Path> path_;
    std::optional<int> pathTouch_;
    std::optional<int> waitingTouch_;  // down on a block while the board was busy; begins at a move

    std::unordered_map<const Block*, Move> moves_;
    std::vector<std::shared_ptr<engine::Sprite>> flashes_;
    int outstanding_ = 0;  // passes whose falls have not all ended
    std::deque<std::shared_ptr<Pass>> endedPasses_;
    bool verifyPending_ = false;
    int busy_ = 0;
    bool draining_ = false;

    engine::Connection touch_;
    qv::TimerControls timers_;
    qv::ImprovedTransitionControls tweens_;
};

}  // namespace game
