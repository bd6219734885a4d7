#pragma once
// Boards written as text, touches injected at cells, and what the board notified.
//
// A board is written row by row from the top of the visible board, rows separated by " / " and
// cells by blanks: R O G B P A (red, orange, green, blue, purple, aqua), W K (white, black), Y
// (gold), J (joker), C (capsule), X Z (purple and grey brick), "." (empty); digits after a letter
// give the block's number ("R4"). Cells are addressed as (col, visible row), both from 1.

#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "game/Screens/ScreenGame/Grid.h"
#include "qvlibrary/core/QVNotification.h"
#include "tests/game/board/BoardTestSupport.h"

namespace boardtest {

using game::Block;
using game::Grid;

inline const std::map<char, const char*>& typeCodes() {
    static const std::map<char, const char*> codes = {
        {'R', game::kBlockType1},       {'O', game::kBlockType2},       {'G', game::kBlockType3},
        {'B', game::kBlockType4},       {'P', game::kBlockType5},       {'A', game::kBlockType6},
        {'W', game::kDoubleBlockType1}, {'K', game::kDoubleBlockType2}, {'Y', game::kTripleBlockType1},
        {'J', game::kJokerType},        {'X', game::kBrickType1},       {'Z', game::kBrickType2},
        {'C', game::kCapsuleType},
    };
    return codes;
}

inline char codeOf(const std::string& type) {
    for (const auto& [code, name] : typeCodes())
        if (type == name) return code;
    return '?';
}

struct CellText {
    std::string type;  // empty: an empty cell
    std::optional<int> number;
};

inline std::vector<std::vector<CellText>> parseBoard(const std::string& text) {
    std::vector<std::vector<CellText>> rows(1);
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (word == "/") {
            rows.emplace_back();
            continue;
        }
        CellText cell;
        if (word != ".") {
            cell.type = typeCodes().at(word[0]);
            if (word.size() > 1) cell.number = std::stoi(word.substr(1));
        }
        rows.back().push_back(cell);
    }
    return rows;
}

// The visible board as text, in the form parseBoard reads.
inline std::string renderBoard(const Grid& grid) {
    std::string out;
    for (int r = 1; r <= grid.rows(); ++r) {
        if (r > 1) out += " /";
        for (int c = 1; c <= grid.matrixColumns(); ++c) {
            auto b = grid.blockAt(c, r + grid.rowsOffset());
            std::string cell = b ? std::string(1, codeOf(b->type())) : ".";
            if (b && b->number()) cell += std::to_string(*b->number());
            out += (c > 1 || r > 1 ? " " : "") + cell;
        }
    }
    return out;
}

// A generator that hands out the scripted draws in order (clamped to the range asked for), then
// the low end of every range.
struct ScriptedDraw {
    std::shared_ptr<std::deque<int64_t>> values = std::make_shared<std::deque<int64_t>>();
    std::shared_ptr<std::vector<std::pair<int64_t, int64_t>>> asked =
        std::make_shared<std::vector<std::pair<int64_t, int64_t>>>();

    game::GridRules::Draw draw() const {
        return [values = values, asked = asked](int64_t lo, int64_t hi) {
            asked->push_back({lo, hi});
            if (values->empty()) return lo;
            int64_t v = values->front();
            values->pop_front();
            return std::clamp(v, lo, hi);
        };
    }
    void push(std::initializer_list<int64_t> vs) { values->insert(values->end(), vs); }
};

class BoardFixture : public BoardTestBase {
  protected:
    void SetUp() override {
        BoardTestBase::SetUp();
        centre = qv::QVNotification::create();
        connections_.push_back(centre->registerCallback(game::kGridJoinedBlocksNotification,
                                                        [this](qv::QVNotification&, const auto& values) {
                                                            joined.push_back(values.at(0).asTable().length());
                                                            lastJoinedBlock = values.at(1).asObject();
                                                        }));
        connections_.push_back(centre->registerCallback(
            game::kGridRemovedBlocksNotification, [this](qv::QVNotification&, const auto& values) {
                removed.push_back(values.at(0).asTable().length());
            }));
        connections_.push_back(centre->registerCallback(
            game::kGridUpdateNotification, [this](qv::QVNotification&, const auto&) { ++updated; }));
        connections_.push_back(centre->registerCallback(
            game::kGridAddedJokerBlockNotification, [this](qv::QVNotification&, const auto&) { ++jokers; }));
    }

    void TearDown() override {
        connections_.clear();
        if (grid) grid->stop();
        BoardTestBase::TearDown();
    }

    // A board holding exactly the text's blocks (no fill), placed off the stage's origin so touches
    // go through the conversion to board coordinates. Refills draw aqua blocks unless told.
    std::shared_ptr<Grid> makeBoard(const std::string& text, game::GridParams params = {}) {
        const auto rows = parseBoard(text);
        params.dimensions.rows = static_cast<int>(rows.size());
        params.dimensions.columns = static_cast<int>(rows.front().size());
        params.blockSize = {37, 37};
        if (params.blockTypes.empty()) params.blockTypes = {game::kBlockType6};
        if (!params.draw) params.draw = draws.draw();
        params.notifications = centre.get();
        grid = Grid::create(params);
        grid->x = 10;
        grid->y = 20;
        stage->insert(grid);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) {
                const CellText& cell = rows[r][c];
                if (cell.type.empty()) continue;
                grid->addBlock(int(c) + 1, int(r) + 1 + grid->rowsOffset(),
                               game::BlockParams{.size = {37, 37}, .type = cell.type, .number = cell.number});
            }
        advance(450);  // every block has popped in
        takeSounds();
        return grid;
    }

    std::shared_ptr<Block> at(int col, int visibleRow) const {
        return grid->blockAt(col, visibleRow + grid->rowsOffset());
    }

    engine::Point pointOf(int col, int visibleRow) const {
        const engine::Point p = grid->positionForCoordinates(col, visibleRow + grid->rowsOffset());
        return grid->localToContent(p.x + grid->blockWidth() / 2, p.y + grid->blockHeight() / 2);
    }

    void touch(engine::input::TouchPhase phase, int col, int visibleRow, int id = 0) {
        const engine::Point p = pointOf(col, visibleRow);
        touchAt(phase, p.x, p.y, id);
    }

    static void touchAt(engine::input::TouchPhase phase, double x, double y, int id = 0) {
        engine::input::TouchEvent event;
        event.id = id;
        event.phase = phase;
        event.x = x;
        event.y = y;
        engine::input::router().dispatchTouch(event);
    }

    // Began on the first cell, moved over the others, ended on the last.
    void drag(const std::vector<std::pair<int, int>>& cells, int id = 0, bool release = true) {
        using engine::input::TouchPhase;
        touch(TouchPhase::began, cells.front().first, cells.front().second, id);
        for (size_t i = 1; i < cells.size(); ++i)
            touch(TouchPhase::moved, cells[i].first, cells[i].second, id);
        if (release) touch(TouchPhase::ended, cells.back().first, cells.back().second, id);
    }

    // Blocks on the board plus the hidden area and the frame: anything else is left over.
    size_t expectedChildren() const {
        size_t n = 2;
        grid->loopMatrix([&](const std::shared_ptr<Block>& b, int, int) { n += b ? 1 : 0; });
        return n;
    }

    // Runs frames until the board has settled and nothing it removed is still on screen.
    bool settle(double limitMs = 10000) {
        for (double t = 0; t < limitMs; t += 50) {
            if (grid->isSettled() && grid->numChildren() == expectedChildren()) return true;
            advance(50);
        }
        return false;
    }

    std::string board() const { return renderBoard(*grid); }

    int capsulesOnBoard() const {
        int n = 0;
        grid->loopMatrix([&](const std::shared_ptr<Block>& b, int, int) { n += b && b->isCapsule(); });
        return n;
    }

    std::unique_ptr<qv::QVNotification> centre;
    ScriptedDraw draws;
    std::shared_ptr<Grid> grid;
    std::vector<int64_t> joined;  // the length of every joined path
    engine::DisplayObjectRef lastJoinedBlock;
    std::vector<int64_t> removed;  // the number of capsules of every collection
    int updated = 0;
    int jokers = 0;

  private:
    std::vector<engine::Connection> connections_;
};

}  // namespace boardtest
