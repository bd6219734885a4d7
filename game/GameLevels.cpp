/*
 * Turns JSON text into checked level tables and keeps two process-wide values, the level list and
 * the levels manager. load passes a file's text to parse, which reads the layouts first, since
 * levels refer to them by number, and then the levels; the first problem found rejects the whole
 * text with one warning. levels() loads on first use and keeps the result, even an empty one,
 * until setLevels replaces it or setResourcesFolder clears it. The manager is separate: changing
 * the list does not rebuild it.
 */
#include "game/GameLevels.h"

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"
#include "game/Constants.h"
#include "game/Screens/ScreenGame/GameConfiguration.h"
#include "qvlibrary/core/QVGameLevelsManager.h"

namespace game {

namespace {

constexpr int kLayoutSize = 8;
constexpr int kMaxGoals = 5;

// The types a goal may count: colours that spawn, the fused blocks and capsules.
const TypeList kGoalTypes = {kBlockType1,       kBlockType2,       kBlockType3,
                             kBlockType4,       kBlockType5,       kDoubleBlockType1,
                             kDoubleBlockType2, kTripleBlockType1, kCapsuleType};

void warn(std::string_view origin, const std::string& problem) {
    engine::log::warning("WARNING : GameLevels : load - " + std::string(origin) + ": " + problem);
}

// Both ends of the range are allowed. The kind is tested first, so text or nil fails before it is
// read as a number.
bool isWhole(const engine::Value& v, int64_t lo, int64_t hi) {
    return v.isInteger() && v.asInteger() >= lo && v.asInteger() <= hi;
}

// One layout: {"brick": kind, "rows": 8 texts of 8 cells, '#' a brick and '.' an empty cell}.
std::optional<engine::Table> readLayout(const engine::Value& value, std::string& problem) {
    auto layout = value.tableOrNone();
    // The comma form used in these readers sets the problem text and then returns none; the caller
    // adds which layout or level it was.
    if (!layout) return problem = "not a record", std::nullopt;
    std::string brick = layout->text("brick");
    if (!isTypeIn(brick, kStillBlockTypes)) return problem = "brick kind is not a brick type", std::nullopt;
    auto rows = layout->table("rows");
    // A table with named keys is refused even if it also holds 8 numbered rows.
    if (!rows || rows->hasMapPart() || rows->length() != kLayoutSize)
        return problem = "rows must be a list of 8 rows", std::nullopt;
    engine::Table grid;
    for (const auto& rowValue : rows->items()) {
        const std::string& row = rowValue.asText();
        if (!rowValue.isText() || row.size() != kLayoutSize)
            return problem = "a row must hold 8 cells", std::nullopt;
        engine::Table cells;
        // "#......." becomes one brick followed by seven empty cells. Any other character rejects
        // the layout.
        for (char c : row) {
            if (c == '#')
                cells.append(brick);
            else if (c == '.')
                cells.append(kEmpty());
            else
                return problem = "a cell must be '#' or '.'", std::nullopt;
        }
        grid.append(cells);
    }
    return grid;
}

// Goals keep the order of the source. Only type and value are copied, so other keys of a goal are
// dropped.
std::optional<engine::Table> readGoals(const engine::Value& value, std::string& problem) {
    auto goals = value.tableOrNone();
    if (!goals || goals->hasMapPart() || goals->length() < 1 || goals->length() > kMaxGoals)
        return problem = "goals must be a list of 1 to 5 goals", std::nullopt;
    engine::Table result;
    std::set<std::string> seen;
    for (const auto& goalValue : goals->items()) {
        auto goal = goalValue.tableOrNone();
        if (!goal) return problem = "a goal is not a record", std::nullopt;
        std::string type = goal->text("type");
        if (!isTypeIn(type, kGoalTypes))
            return problem = "goal type \"" + type + "\" cannot be collected", std::nullopt;
        // insert reports false for a type already in the set, which is how a second goal of the
        // same type is caught.
        if (!seen.insert(type).second) return problem = "goal type " + type + " named twice", std::nullopt;
        engine::Value count = goal->get("value");
        if (!isWhole(count, 1, 100000))
            return problem = "goal value must be a whole number above 0", std::nullopt;
        result.append(engine::Table{{"type", type}, {"value", count}});
    }
    return result;
}

// Copies only the known keys into a new table. Goals, initialWave and locked are required; the
// layout is optional.
std::optional<engine::Table> readLevel(const engine::Value& value, const std::vector<engine::Table>& layouts,
                                       std::string& problem) {
    auto source = value.tableOrNone();
    if (!source) return problem = "not a record", std::nullopt;
    auto goals = readGoals(source->get("goals"), problem);
    if (!goals) return std::nullopt;
    // Waves are numbered from 1, so the largest number allowed equals the size of the wave table.
    engine::Value wave = source->get("initialWave");
    if (!isWhole(wave, 1, static_cast<int64_t>(GameConfiguration::waves().size())))
        return problem = "initialWave must name a wave of the table", std::nullopt;
    engine::Value locked = source->get("locked");
    if (!locked.isBoolean()) return problem = "locked must be true or false", std::nullopt;
    engine::Table level{{"goals", *goals}, {"initialWave", wave}, {"locked", locked}};
    // Without a layout the level gets no gridConfiguration key at all, so readers must allow for
    // its absence.
    engine::Value layout = source->get("layout");
    if (!layout.isNil()) {
        if (!isWhole(layout, 1, static_cast<int64_t>(layouts.size())))
            return problem = "layout must name one of the layouts", std::nullopt;
        // Layout numbers start at 1 and the vector at 0: layout 3 is layouts[2]. The range check
        // above keeps the index inside the vector.
        level.set("gridConfiguration", layouts[static_cast<size_t>(layout.asInteger()) - 1]);
    }
    return level;
}

// Empty: the process's resources folder.
std::filesystem::path& levelsResourcesFolder() {
    static std::filesystem::path folder;
    return folder;
}

// No value means not loaded yet; an empty table means loaded with nothing usable. Keeping these
// apart stops a bad file from being read and warned about on each call.
std::optional<engine::Table>& moduleLevels() {
    static std::optional<engine::Table> levels;
    return levels;
}

std::shared_ptr<qv::QVGameLevelsManager>& globalManager() {
    static std::shared_ptr<qv::QVGameLevelsManager> manager;
    return manager;
}

}  // namespace

namespace GameLevels {

std::filesystem::path fileInResources(const std::filesystem::path& folder) {
    return folder / resourcesFolder / std::string(fileName);
}

engine::Table parse(std::string_view text, std::string_view origin) {
    auto decoded = engine::json::decode(text);
    if (!decoded.value) {
        warn(origin, "not valid JSON (" + decoded.error + ")");
        return engine::Table();
    }
    // A non-empty JSON list is refused here. An empty one passes, as it has neither named keys nor
    // items, and is then refused for having no layouts.
    auto root = decoded.value->tableOrNone();
    if (!root || (!root->hasMapPart() && root->length() > 0))
        return warn(origin, "not a JSON object"), engine::Table();

    std::vector<engine::Table> layouts;
    auto layoutList = root->table("layouts");
    // The list must be present but may be empty; then any level that names a layout fails its
    // range check.
    if (!layoutList || layoutList->hasMapPart())
        return warn(origin, "layouts must be a list"), engine::Table();
    for (int64_t i = 1; i <= layoutList->length(); ++i) {
        std::string problem;
        auto layout = readLayout(layoutList->get(i), problem);
        if (!layout) return warn(origin, "layout " + std::to_string(i) + ": " + problem), engine::Table();
        layouts.push_back(*layout);
    }

    // Unlike the layouts, an empty list of levels is an error.
    auto levelList = root->table("levels");
    if (!levelList || levelList->hasMapPart() || levelList->length() == 0)
        return warn(origin, "levels must be a list of levels"), engine::Table();
    engine::Table levels;
    for (int64_t i = 1; i <= levelList->length(); ++i) {
        std::string problem;
        auto level = readLevel(levelList->get(i), layouts, problem);
        // Returns an empty table even if earlier levels were good, so the numbers of the levels
        // never shift.
        if (!level) return warn(origin, "level " + std::to_string(i) + ": " + problem), engine::Table();
        levels.append(*level);
    }
    return levels;
}

// Opened as binary so that the bytes reach the parser without line-end translation.
engine::Table load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        warn(file.string(), "cannot be read");
        return engine::Table();
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), file.string());
}

// The reference leads into the stored list, so do not hold it across setResourcesFolder, which
// destroys that list.
const engine::Table& levels() {
    auto& list = moduleLevels();
    if (!list) {
        // A copy, so that the fallback to the process's folder is not stored as if it had been
        // set.
        auto folder = levelsResourcesFolder();
        if (folder.empty()) folder = engine::paths().resources();
        list = load(fileInResources(folder));
    }
    return *list;
}

void setLevels(engine::Table levels) {
    moduleLevels() = std::move(levels);
}

// Dropping the list makes the next levels() call read from the new folder; it also discards a list
// given to setLevels.
void setResourcesFolder(const std::filesystem::path& folder) {
    levelsResourcesFolder() = folder;
    moduleLevels().reset();
}

}  // namespace GameLevels

std::shared_ptr<qv::QVGameLevelsManager> gameLevelsManager() {
    return globalManager();
}

// Replaces the global manager; code that still holds the former one keeps it alive but no longer
// shares it with the game.
std::shared_ptr<qv::QVGameLevelsManager> createGameLevelsManager(const engine::Table& levels) {
    globalManager() = qv::QVGameLevelsManager::create({.levels = levels});
    return globalManager();
}

void setGameLevelsManager(std::shared_ptr<qv::QVGameLevelsManager> manager) {
    globalManager() = std::move(manager);
}

}  // namespace game
