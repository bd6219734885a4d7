#pragma once
// The content of the levels mode: the 64 level records, read from "GameLevels.json", and the
// game's one game-levels manager over them.
//
// A level record is a Table: `goals` (list of {type, value}), `initialWave`, `locked` and, for
// levels with bricks, `gridConfiguration` (8 rows of 8 cells, top row and left column first; a
// cell is kEmpty() or a brick type). Levels that share a layout share one layout table.

#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/core/Value.h"

namespace qv {
class QVGameLevelsManager;
}

namespace game {

namespace GameLevels {

// The file's name and where the build puts it: the assets folder beside the binary.
inline constexpr std::string_view fileName = "GameLevels.json";
std::filesystem::path fileInResources(const std::filesystem::path& resourcesFolder);

// Reads the level records from a file. A missing, unreadable or malformed file gives one
// WARNING line and an empty list: a partial list would shift levels against their stored locks.
engine::Table load(const std::filesystem::path& file);
// The same from JSON text; `origin` names the source in warnings.
engine::Table parse(std::string_view text, std::string_view origin = "GameLevels.json");

// The module's list, read once from the resources folder on first use (or set by start-up).
const engine::Table& levels();
void setLevels(engine::Table levels);
void setResourcesFolder(const std::filesystem::path& folder);

}  // namespace GameLevels

// The global game-levels manager, made once at start-up over GameLevels::levels() with the
// manager's defaults. Null before then.
std::shared_ptr<qv::QVGameLevelsManager> gameLevelsManager();
// Makes the manager over `levels`, installs it as the global one and returns it.
std::shared_ptr<qv::QVGameLevelsManager> createGameLevelsManager(const engine::Table& levels);
void setGameLevelsManager(std::shared_ptr<qv::QVGameLevelsManager> manager);

}  // namespace game
