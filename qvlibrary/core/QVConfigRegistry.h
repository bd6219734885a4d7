#pragma once
// The library's configuration tables ("configQVSettingsFile", "configQVAudio", ...), which the game
// defines before the library loads and each component reads when it starts. A table is kept by
// reference: what a component reads is the very table the game set.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace qv {

// The table set under name, or nothing when the game defined none.
std::optional<engine::Table> qvConfig(std::string_view name);
// The table set under name; without one, an empty table and the line
// "WARNING : <component> : init - <name> not found!" (a component that goes on without it).
engine::Table qvConfigOrWarning(std::string_view name, std::string_view component);
void setQVConfig(std::string_view name, engine::Table table);
void removeQVConfig(std::string_view name);
// Forgets every table (tests).
void clearQVConfigs();

// The field `debug` of "configQV": logging and extra checks.
bool qvDebug();
// A file of the library's own images: the field `libAssetsFolder` of "configQV"
// ("qvlibrary/QVAssets/" when absent) followed by the name.
std::string libAsset(std::string_view name);

}  // namespace qv
