#pragma once
// Where the application keeps its files: the documents folder (stores, database), the temporary
// folder (downloads, caches that may vanish) and the resources folder (assets shipped with the
// binary). The binary sets them from its command line; otherwise they follow the XDG rules:
//   documents  = $XDG_DATA_HOME/plimmets, else ~/.local/share/plimmets
//   temporary  = $XDG_RUNTIME_DIR/plimmets, else /tmp/plimmets-<uid> (when that is not a private
//                folder of this user, a fresh /tmp/plimmets-<uid>-XXXXXX for this run)
//   resources  = the folder of the executable
// The documents and temporary folders are created (mode 0700) on first use. Nothing here logs:
// failures come back as error texts for the caller to report.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class Folder { Documents, Temporary, Resources };

class Paths {
  public:
    // An empty text restores the default.
    void setDocuments(std::string dir) { set(Folder::Documents, std::move(dir)); }
    void setTemporary(std::string dir) { set(Folder::Temporary, std::move(dir)); }
    void setResources(std::string dir) { set(Folder::Resources, std::move(dir)); }
    void set(Folder folder, std::string dir);
    // Every folder back to its default.
    void reset();

    // The folder's path, without a trailing slash. Documents and temporary are created when they
    // do not exist yet; when that fails the path is still returned (ensure() gives the reason).
    std::string documents() { return folder(Folder::Documents); }
    std::string temporary() { return folder(Folder::Temporary); }
    std::string resources() { return folder(Folder::Resources); }
    std::string folder(Folder folder);

    // The path of a file inside a folder (the name is not checked; see isPlainFileName).
    std::string pathForFile(std::string_view name, Folder folder = Folder::Documents);

    // Creates the folder when needed; nothing when it exists, else the reason it cannot be used.
    std::optional<std::string> ensure(Folder folder);

    // The default of each folder, from the environment.
    static std::string defaultFolder(Folder folder);

  private:
    struct Slot {
        std::string dir;       // empty: the default
        std::string fallback;  // the private folder used in place of a default that is not ours
    };
    Slot& slot(Folder folder) { return slots_[static_cast<int>(folder)]; }
    Slot slots_[3];
};

// The process's folders.
Paths& paths();

// True for a name that stays inside its folder: not empty, not ".", no "/", no "..", no NUL.
bool isPlainFileName(std::string_view name);

// Nothing when dir is a real folder (not a link) of this user that nobody else may write into;
// else why it is not.
std::optional<std::string> checkPrivateFolder(const std::string& dir);

}  // namespace engine
