/*
 * Holds named configuration tables in one map for the whole process and reads library settings
 * from it. Nothing is cached, so a changed "configQV" shows at the next qvDebug() or libAsset()
 * call.
 */
#include "qvlibrary/QVConfigRegistry.h"

#include <map>
#include <string>

namespace qv {

namespace {

// std::less<> lets find() take a string_view without building a string.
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

// Folder and name are joined without a separator, so a configured folder needs its final slash.
std::string libAsset(std::string_view name) {
    return qvConfig("configQV").value_or(engine::Table()).text("libAssetsFolder", "qvlibrary/QVAssets/") +
           std::string(name);
}

}  // namespace qv
