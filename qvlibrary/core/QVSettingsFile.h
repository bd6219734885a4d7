#pragma once
// The settings store: every persistent named value of the library and the game, in one JSON object
// in "QVSettingsFile.json" in the documents folder. The store loads its file at its first use and
// works on that one in-memory table; values are live (a table read from the store is the store's
// own, so changing it changes the store). The file is written when asked (save, or write with
// saveNow) and, for the shared store, when the application is suspended or exits.
//
// The shared store, QVSettings(), is created at its first use: it fills what the file lacks from
// the configuration table "configQVSettingsFile" and saves, then saves on suspend and exit.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/runtime/Connection.h"

namespace qv {

namespace detail {

// One table kept in a JSON file of the documents folder, as the settings and credits stores do.
// The player's progress is never lost to a file the store could not read: a missing file starts
// an empty store that saves as usual, and a broken one (not JSON, no object, too large) is moved
// aside first; but a file that exists and cannot be read (permissions), or a folder where the file
// belongs, is left as it is: the store warns once and works in memory only for the rest of the
// run. Each problem is warned about once per run, and a save that would write what the file
// already holds writes nothing.
class StoreFile {
  public:
    StoreFile(std::string component, std::string fileName)
        : component_(std::move(component)), fileName_(std::move(fileName)) {}

    // The cache, loaded from the file at the first call; the file is not read again.
    engine::Table& table();
    bool loaded() const { return cache_.has_value(); }
    // Writes the whole cache when it differs from what the file holds; false when the file could
    // not be written (warned about the first time only) or is left alone this run.
    bool save();
    // False once the store has decided to leave its file alone for the rest of the run.
    bool savesToFile() const { return leaveFileAlone_.empty(); }
    // Fills what the cache lacks from the configuration table and saves; warns when it is absent.
    void init(const char* configName);
    // Saves when the application is suspended or exits, for as long as this object lives. Follows
    // a runtime that was replaced (tests) at the next use of the store.
    void saveOnLifecycle();
    bool savesOnLifecycle() const { return lifecycle_.connected(); }
    const std::string& fileName() const { return fileName_; }

  private:
    void warn(const std::string& message) const;

    std::string component_;
    std::string fileName_;
    std::optional<engine::Table> cache_;
    std::optional<std::string> onDisk_;  // the text the file holds, as read or last written
    std::string leaveFileAlone_;         // why the file is not written this run; empty: it is
    bool saveFailureWarned_ = false;
    bool lifecycleWanted_ = false;
    engine::Connection lifecycle_;
};

}  // namespace detail

class QVSettingsFile {
  public:
    static constexpr const char* kFileName = "QVSettingsFile.json";
    static constexpr const char* kConfigName = "configQVSettingsFile";

    // A store on its own file; it neither runs init nor saves on the lifecycle until asked.
    explicit QVSettingsFile(std::string fileName = kFileName)
        : file_("QVSettingsFile", std::move(fileName)) {}
    QVSettingsFile(const QVSettingsFile&) = delete;
    QVSettingsFile& operator=(const QVSettingsFile&) = delete;

    // The value under key, or nil.
    engine::Value read(std::string_view key);
    // Stores value under key (nil removes the key); with saveNow the file is written at once.
    // False only when saveNow was asked and the file could not be written.
    bool write(std::string_view key, engine::Value value, bool saveNow = false);
    // Writes the whole store to its file; false (with a warning) when that failed.
    bool save();
    // The live table of all settings.
    engine::Table get();
    // Fills every setting the store lacks from "configQVSettingsFile" (stored values win, nested
    // tables key by key) and saves; without that table, warns and saves nothing.
    void init();
    // Saves the store when the application is suspended or exits.
    void installLifecycleSave() { file_.saveOnLifecycle(); }
    bool savesOnLifecycle() const { return file_.savesOnLifecycle(); }
    const std::string& fileName() const { return file_.fileName(); }

    // The application's store: created, initialised and hooked to the lifecycle at its first use.
    static QVSettingsFile& shared();
    // Drops the shared store (tests); the next shared() loads it again from its file.
    static void resetShared();

  private:
    engine::Table& cache();
    detail::StoreFile file_;
};

// The application's settings store (the same as QVSettingsFile::shared()).
inline QVSettingsFile& QVSettings() {
    return QVSettingsFile::shared();
}

}  // namespace qv
