/*
 * Works out which folder each kind of file goes to and creates it on demand. folder() calls
 * ensure() first, then picks the folder the caller set, else a private fallback, else the default
 * from the environment. Only the default under the shared /tmp is checked for owner and mode; when
 * it fails, ensure() makes a fresh folder and records it in the slot.
 */
#include "engine/storage/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "engine/storage/Files.h"

namespace engine {

namespace {

constexpr const char* kAppFolder = "plimmets";

// XDG asks to ignore a variable that is unset, empty or not an absolute path.
std::string absoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v || v[0] != '/') return {};
    return v;
}

std::string homeFolder() {
    std::string home = absoluteEnv("HOME");
    if (!home.empty()) return home;
    if (passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::string executableFolder() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    // readlink writes no terminating NUL, so the string is built from the length it returned.
    return files::parentOf(std::string(buffer, static_cast<size_t>(n)));
}

// Stops at one character, so "/" stays "/", while "/data//" becomes "/data".
std::string withoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

}  // namespace

void Paths::set(Folder folder, std::string dir) {
    slot(folder).dir = withoutTrailingSlash(std::move(dir));
}

void Paths::reset() {
    for (auto& s : slots_) s = Slot{};
}

std::string Paths::defaultFolder(Folder folder) {
    switch (folder) {
        case Folder::Documents: {
            std::string data = absoluteEnv("XDG_DATA_HOME");
            if (data.empty()) data = homeFolder() + "/.local/share";
            return withoutTrailingSlash(data) + "/" + kAppFolder;
        }
        case Folder::Temporary: {
            std::string runtimeDir = absoluteEnv("XDG_RUNTIME_DIR");
            if (!runtimeDir.empty()) return withoutTrailingSlash(runtimeDir) + "/" + kAppFolder;
            // The user id keeps the users of one machine apart: user 1000 gets /tmp/plimmets-1000.
            return std::string("/tmp/") + kAppFolder + "-" + std::to_string(::getuid());
        }
        case Folder::Resources:
            return executableFolder();
    }
    return ".";
}

std::string Paths::folder(Folder folder) {
    // Must come before the slot is read, since ensure() may fill in the fallback. Its error is
    // dropped because the path is returned either way.
    if (folder != Folder::Resources) (void)ensure(folder);
    auto& s = slot(folder);
    if (!s.dir.empty()) return s.dir;
    return s.fallback.empty() ? defaultFolder(folder) : s.fallback;
}

std::optional<std::string> Paths::ensure(Folder folder) {
    if (folder == Folder::Resources) return std::nullopt;
    auto& s = slot(folder);
    bool sharedTmp = folder == Folder::Temporary && s.dir.empty() && absoluteEnv("XDG_RUNTIME_DIR").empty();
    if (sharedTmp && !s.fallback.empty() && !checkPrivateFolder(s.fallback)) return std::nullopt;
    std::string dir = s.dir.empty() ? defaultFolder(folder) : s.dir;
    // Checked at every use (a stat when the folder is there): it may be removed while we run.
    auto made = files::makeFolders(dir, 0700);
    if (sharedTmp && (!made || checkPrivateFolder(dir))) {
        // Someone else's folder, or a link, sits where ours should be: use a fresh one of our own.
        std::string tmpl = dir + "-XXXXXX";
        // mkdtemp replaces the six X in place and creates the folder with mode 0700, so tmpl holds
        // the real name afterwards.
        if (!::mkdtemp(tmpl.data())) return "cannot create a private temporary folder beside " + dir;
        s.fallback = tmpl;
        return std::nullopt;
    }
    if (!made) return made.error;
    return std::nullopt;
}

std::string Paths::pathForFile(std::string_view name, Folder folder) {
    return this->folder(folder) + "/" + std::string(name);
}

Paths& paths() {
    static Paths instance;
    return instance;
}

// A folder under the shared /tmp could have been made by someone else to catch our files.
std::optional<std::string> checkPrivateFolder(const std::string& dir) {
    struct stat st {};
    // lstat does not follow links, so a link to a folder fails the folder test below instead of
    // passing as its target.
    if (::lstat(dir.c_str(), &st) != 0) return "cannot use folder " + dir;
    // 0022 covers the write bits of group and others: 0755 passes, 0775 does not.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 0022) != 0)
        return "folder " + dir + " is not a private folder of this user";
    return std::nullopt;
}

bool isPlainFileName(std::string_view name) {
    // Two dots are refused anywhere in the name, so "a..b" fails too, while ".hidden" passes.
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace engine
