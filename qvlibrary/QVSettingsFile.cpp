/*
 * Keeps a table of settings in memory over a JSON file. StoreFile loads the file at the first
 * table() call, merges the configured defaults in and writes the whole table back on save().
 * QVSettingsFile passes its calls on to one StoreFile and adds a shared instance, which is built,
 * initialised and tied to the application's suspend and exit events at first use.
 */
#include "qvlibrary/QVSettingsFile.h"

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/QVConfigRegistry.h"
#include "qvlibrary/QVTable.h"
#include "qvlibrary/QVTableToFile.h"

namespace qv {

namespace detail {

engine::Table& StoreFile::table() {
    // Once saving on lifecycle events was asked for, a listener that has lost its connection is
    // attached again at the next access.
    if (lifecycleWanted_ && !lifecycle_.connected()) saveOnLifecycle();
    if (cache_) return *cache_;
    engine::Value stored = QVTableToFile::read(fileName_);
    if (stored.isTable()) {
        cache_ = stored.asTable();
    } else {
        // false: missing or broken, already reported. Anything else parsed but is no object: keep
        // it aside rather than overwrite it at the next save.
        if (!(stored.isBoolean() && !stored.asBoolean())) {
            bool moved = QVTableToFile::moveAside(fileName_);
            engine::log::warning("WARNING : " + component_ + " : load - File " +
                                 QVTableToFile::path(fileName_) + " does not hold a JSON object" +
                                 (moved ? "; moved it aside" : "") + " and started empty");
        }
        cache_ = engine::Table();
    }
    return *cache_;
}

bool StoreFile::save() {
    return QVTableToFile::write(table(), fileName_);
}

void StoreFile::init(const char* configName) {
    engine::Table& cache = table();
    auto config = qvConfig(configName);
    if (!config) {
        engine::log::warning("WARNING : " + component_ + " : init - " + configName + " not found!");
        // Nothing is saved in this case, but the cache is loaded and usable.
        return;
    }
    // The defaults are copied in, so changing a stored table never changes the game's configuration.
    QVTable::insertDefaultKeys(cache, QVTable::copy(*config));
    save();
}

void StoreFile::saveOnLifecycle() {
    lifecycleWanted_ = true;
    // The listener captures this, so the store must stay at its address while the connection
    // lives.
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

bool QVSettingsFile::write(std::string_view key, engine::Value value, bool saveNow) {
    cache().set(key, std::move(value));
    // Without saveNow the result is true and the change waits in the cache for the next save.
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

void QVSettingsFile::resetShared() {
    // References handed out by shared() are invalid from here on; the next shared() builds a new
    // store.
    sharedSettings().reset();
}

}  // namespace qv
