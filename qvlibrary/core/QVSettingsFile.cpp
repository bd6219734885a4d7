/*
 * Keeps a table in memory and mirrors it to a JSON text file. Reads, writes, init and saves all go
 * through StoreFile::table(), which loads the file on the first call, so a save cannot overwrite a
 * file that was never read. The outcome of that load decides whether later saves may write.
 * QVSettingsFile forwards to one StoreFile, and its shared instance is filled with defaults before
 * it is hooked to the application's suspend and exit events.
 */
#include "qvlibrary/core/QVSettingsFile.h"

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Files.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVTable.h"
#include "qvlibrary/core/QVTableToFile.h"

namespace qv {

namespace detail {

void StoreFile::warn(const std::string& message) const {
    engine::log::warning("WARNING : " + component_ + " : " + message);
}

engine::Table& StoreFile::table() {
    // Runs before the cache check, so a store that is already loaded also subscribes again after
    // its connection was lost.
    if (lifecycleWanted_ && !lifecycle_.connected()) saveOnLifecycle();
    if (cache_) return *cache_;
    // An empty table is in place before the file is read, so every outcome below except a loaded
    // object leaves a usable, empty store.
    cache_ = engine::Table();
    QVTableToFile::Loaded file = QVTableToFile::loadObject(fileName_);
    const std::string where = "load - File " + QVTableToFile::path(fileName_) + " ";
    using Found = QVTableToFile::Found;
    switch (file.found) {
        case Found::object:
            cache_ = file.table;
            // The text is kept as read, so a first save that encodes to the same text can skip the
            // write.
            onDisk_ = std::move(file.text);
            break;
        case Found::missing:
            // The first start: the store makes the file.
            engine::log::warning("WARNING : QVTableToFile : read - File " + QVTableToFile::path(fileName_) +
                                 " does not exist.");
            break;
        case Found::folder:
            leaveFileAlone_ = file.problem;
            warn(where + file.problem +
                 ": the store keeps its values in memory only until the game restarts");
            break;
        case Found::unreadable:
            leaveFileAlone_ = file.problem;
            warn(where + file.problem + ": the game plays from the defaults and leaves the file as it is");
            break;
        case Found::broken:
            if (file.movedTo) {
                warn(where + file.problem + "; moved it to " + *file.movedTo + " and started empty");
            } else {
                // Saving would overwrite the only copy.
                leaveFileAlone_ = file.problem;
                warn(where + file.problem + "; it could not be moved aside, so the store leaves it as it is");
            }
            break;
    }
    return *cache_;
}

// A store told to leave its file alone returns false here without a further warning; its values
// stay in memory.
bool StoreFile::save() {
    engine::Table& cache = table();
    if (!leaveFileAlone_.empty()) return false;
    auto encoded = QVTableToFile::encode(cache);
    std::string problem;
    if (!encoded.text) {
        // An encoding failure shares the single warning below with write failures, so whichever
        // comes first silences both.
        problem = "the store cannot be encoded (" + encoded.error + ")";
    } else if (onDisk_ == encoded.text && engine::files::exists(QVTableToFile::path(fileName_))) {
        return true;
    } else if (auto failed = QVTableToFile::writeText(fileName_, *encoded.text)) {
        problem = *failed;
    } else {
        // Updated only after a successful write, so a failed save is tried again in full next
        // time.
        onDisk_ = std::move(encoded.text);
        return true;
    }
    if (!saveFailureWarned_) {
        saveFailureWarned_ = true;
        warn("save - File " + QVTableToFile::path(fileName_) + " could not be written: " + problem +
             " (later failures of this store this run are not reported)");
    }
    return false;
}

void StoreFile::init(const char* configName) {
    engine::Table& cache = table();
    auto config = qvConfig(configName);
    if (!config) {
        engine::log::warning("WARNING : " + component_ + " : init - " + configName + " not found!");
        return;
    }
    // The defaults are copied in, so changing a stored table never changes the game's configuration.
    QVTable::insertDefaultKeys(cache, QVTable::copy(*config));
    save();
}

void StoreFile::saveOnLifecycle() {
    lifecycleWanted_ = true;
    // The callback captures this, so the connection must not outlive the store; holding it as a
    // member ties the two together.
    lifecycle_ = engine::runtime().addEventListener("system", [this](const engine::Table& event) {
        std::string type = event.text("type");
        if (type == "applicationSuspend" || type == "applicationExit") save();
    });
}

}  // namespace detail

namespace {
std::unique_ptr<QVSettingsFile>& sharedSettings() {
    static std::unique_ptr<QVSettingsFile> store;
    return store;
}
}  // namespace

engine::Table& QVSettingsFile::cache() {
    return file_.table();
}

engine::Value QVSettingsFile::read(std::string_view key) {
    return cache().get(key);
}

// Without saveNow the result is true even when the store works in memory only.
bool QVSettingsFile::write(std::string_view key, engine::Value value, bool saveNow) {
    cache().set(key, std::move(value));
    return saveNow ? save() : true;
}

bool QVSettingsFile::save() {
    return file_.save();
}

engine::Table QVSettingsFile::get() {
    return cache();
}

void QVSettingsFile::init() {
    file_.init(kConfigName);
}

QVSettingsFile& QVSettingsFile::shared() {
    auto& store = sharedSettings();
    if (!store) {
        store = std::make_unique<QVSettingsFile>();
        store->init();
        store->installLifecycleSave();
    }
    return *store;
}

// Destroys the store without saving, so unsaved changes are lost and references obtained from
// shared() become invalid.
void QVSettingsFile::resetShared() {
    sharedSettings().reset();
}

}  // namespace qv
