/*
 * Holds one process-wide map from names to configuration tables and answers lookups from it. The
 * other readers are all built on qvConfig and cache nothing, so a table set or removed shows at
 * their next call.
 */
#include "qvlibrary/core/QVConfigRegistry.h"

#include <map>
#include <string>

#include "engine/core/Log.h"

namespace qv {

namespace {

// Built at first use, so it is ready even for a caller that runs during static initialization. The
// transparent std::less<> lets find take a string_view without making a string.
std::map<std::string, engine::Table, std::less<>>& registry() {
    static std::map<std::string, engine::Table, std::less<>> tables;
    return tables;
}

}  // namespace

std::optional<engine::Table> qvConfig(std::string_view name) {
    auto& r = registry();
    auto it = r.find(name);
    if (it == r.end()) return std::nullopt;
    return it->second;
}

engine::Table qvConfigOrWarning(std::string_view name, std::string_view component) {
    if (auto table = qvConfig(name)) return *table;
    engine::log::warning("WARNING : " + std::string(component) + " : init - " + std::string(name) +
                         " not found!");
    return engine::Table();
}

void setQVConfig(std::string_view name, engine::Table table) {
    registry().insert_or_assign(std::string(name), table);
}

void removeQVConfig(std::string_view name) {
    auto& r = registry();
    if (auto it = r.find(name); it != r.end()) r.erase(it);
}

void clearQVConfigs() {
    registry().clear();
}

bool qvDebug() {
    auto config = qvConfig("configQV");
    return config && config->get("debug").truthy();
}

std::string libAsset(std::string_view name) {
    // Folder and name are joined as they are, so a configured folder must end with its own
    // separator.
    return qvConfig("configQV").value_or(engine::Table()).text("libAssetsFolder", "qvlibrary/QVAssets/") +
           std::string(name);
}

}  // namespace qv
