#include "qvlibrary/services/QVServicesSettings.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"

namespace qv {

std::string findServicesSettings(const ServicesSettingsSearch& search) {
    if (!search.commandLineFile.empty()) return search.commandLineFile;
    if (search.environment)
        if (const char* env = std::getenv(search.environment); env && *env) return env;
    namespace fs = std::filesystem;
    fs::path resources = engine::paths().resources();
    for (const std::string& name : search.candidates) {
        std::error_code ec;
        if (fs::exists(resources / name, ec)) return (resources / name).string();
    }
    return {};
}

engine::Table loadServicesSettings(const std::string& path, std::string_view component) {
    const std::string prefix = "WARNING : " + std::string(component) + " : loadServices - ";
    if (path.empty()) {
        engine::log::warning(prefix + "no services settings file found");
        return engine::Table();
    }
    auto text = engine::files::read(path);
    if (!text) {
        engine::log::warning(prefix + "cannot read " + path);
        return engine::Table();
    }
    auto decoded = engine::json::decode(*text);
    // A JSON array decodes to a list; only an object holds named settings.
    if (!decoded.value || !decoded.value->isTable() || decoded.value->asTable().length() > 0) {
        engine::log::warning(prefix + path + " is not a JSON object");
        return engine::Table();
    }
    return decoded.value->asTable();
}

}  // namespace qv
