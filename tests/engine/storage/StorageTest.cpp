/*
 * Checks on the real file system where the engine puts its folders and how it writes, reads and
 * sets aside files. Tests that touch files work in a fresh temporary folder that its destructor
 * removes, and they lay out the starting state with plain system calls, so the code under test is
 * not used to prepare its own test. The folder tests go from defaults taken out of the environment
 * to folders set by hand, which are made when first asked for. The file tests hold writes to one
 * rule: the new contents arrive whole, or an error names the path and the old state stays.
 * Environment variables belong to the whole process, so they are changed only under a guard that
 * puts them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "tests/support/FilePermissions.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct TempFolder {
    fs::path dir;
    TempFolder() {
        std::string tmpl = (fs::temp_directory_path() / "storage-test-XXXXXX").string();
        // mkdtemp writes the unique ending over the six X in place, so it needs a buffer it may
        // change.
        dir = ::mkdtemp(tmpl.data());
    }
    ~TempFolder() {
        // With an error code remove_all reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

// Sets (or, with nullopt, unsets) an environment variable for the scope.
struct ScopedEnv {
    std::string name;
    // Empty optional means the variable was not set at all, which is different from being set to
    // an empty text.
    std::optional<std::string> old;
    ScopedEnv(std::string n, std::optional<std::string> value) : name(std::move(n)) {
        // The old text is copied before the change, since the pointer from getenv may no longer
        // hold once setenv has run.
        if (const char* v = std::getenv(name.c_str())) old = v;
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    ~ScopedEnv() {
        if (old)
            ::setenv(name.c_str(), old->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

// The unnamed stream is closed at the end of the statement, so the text is in the file when the
// function returns.
void putFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Sorted because a directory is listed in no fixed order. Names with a leading dot are listed too,
// so a hidden temporary left behind would show up.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(Paths, DefaultsFollowTheEnvironment) {
    // The fallback under /tmp carries the user id, which keeps users of one machine out of each
    // other's folder.
    std::string uid = std::to_string(::getuid());
    // Nullopt stands for an unset variable and "" for one set to nothing; both lead to the
    // fallback, as a relative path does. A trailing slash must not double: "/data/" gives
    // "/data/plimmets".
    struct Case {
        const char* what;
        std::optional<std::string> xdgData, xdgRuntime, home;
        std::string documents, temporary;
    } cases[] = {
        {"xdg set", "/data", "/run/user/7", "/home/p", "/data/plimmets", "/run/user/7/plimmets"},
        {"trailing slash", "/data/", "/run/", "/home/p", "/data/plimmets", "/run/plimmets"},
        {"xdg unset", std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share/plimmets",
         "/tmp/plimmets-" + uid},
        {"relative xdg ignored", "rel/data", "rel/run", "/home/p", "/home/p/.local/share/plimmets",
         "/tmp/plimmets-" + uid},
        {"empty xdg ignored", "", "", "/home/q", "/home/q/.local/share/plimmets", "/tmp/plimmets-" + uid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made inside the loop, so each row's variables are put back before the next row sets its
        // own.
        ScopedEnv data("XDG_DATA_HOME", c.xdgData), run("XDG_RUNTIME_DIR", c.xdgRuntime),
            home("HOME", c.home);
        EXPECT_EQ(Paths::defaultFolder(Folder::Documents), c.documents);
        EXPECT_EQ(Paths::defaultFolder(Folder::Temporary), c.temporary);
    }
    // Resources default to the folder of the running executable.
    char exe[4096];
    // readlink adds no closing zero, so the string below is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(Paths::defaultFolder(Folder::Resources), fs::path(std::string(exe, n)).parent_path().string());
}

TEST(Paths, SetFoldersAreCreatedOnFirstUse) {
    TempFolder tmp;
    Paths p;
    p.setDocuments(tmp / "a/b/docs/");
    p.setTemporary(tmp / "t");
    p.setResources(tmp / "res-not-created");
    // Setting a folder only records it; nothing is on disk until it is asked for.
    EXPECT_FALSE(fs::exists(tmp / "a"));

    // The trailing slash given above is gone from the answer, and the missing parents are made
    // along the way.
    EXPECT_EQ(p.documents(), tmp / "a/b/docs");
    EXPECT_TRUE(fs::is_directory(tmp / "a/b/docs"));
    struct stat st {};
    ASSERT_EQ(::stat((tmp / "a/b/docs").c_str(), &st), 0);
    // The mask keeps the nine permission bits. A folder made with the usual mode under a umask of
    // 022 would show 0755 and be readable by others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_EQ(p.pathForFile("x.json", Folder::Temporary), tmp / "t/x.json");
    EXPECT_TRUE(fs::is_directory(tmp / "t"));
    // Resources are the exception: the path is given back but no folder is made for it.
    EXPECT_EQ(p.resources(), tmp / "res-not-created");
    EXPECT_FALSE(fs::exists(tmp / "res-not-created"));

    // A folder removed while running is made again at its next use.
    fs::remove_all(tmp / "a");
    // An empty result means the folder is ready; otherwise it holds the problem as text.
    EXPECT_EQ(p.ensure(Folder::Documents), std::nullopt);
    EXPECT_TRUE(fs::is_directory(tmp / "a/b/docs"));

    // An empty text goes back to the default.
    p.setResources("");
    EXPECT_EQ(p.resources(), Paths::defaultFolder(Folder::Resources));
}

TEST(Paths, FolderUnderARegularFileCannotBeUsed) {
    TempFolder tmp;
    putFile(tmp / "file", "x");
    Paths p;
    // "file" is a regular file, so no folder can exist below it, whoever runs the test, root
    // included.
    p.setDocuments(tmp / "file/sub");
    auto problem = p.ensure(Folder::Documents);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(tmp / "file/sub"), std::string::npos) << *problem;
    EXPECT_NE(problem->find("Not a directory"), std::string::npos) << *problem;
    // The path is still given, and a write there fails instead of landing elsewhere.
    auto written = files::writeAtomic(p.pathForFile("s.json"), "{}");
    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.error.find(tmp / "file/sub"), std::string::npos) << written.error;
}

TEST(Paths, PrivateFolders) {
    TempFolder tmp;
    // The mode is set by a separate chmod because create_directory's own mode is cut down by the
    // umask.
    fs::create_directory(tmp / "mine");
    ::chmod((tmp / "mine").c_str(), 0700);
    fs::create_directory(tmp / "open");
    ::chmod((tmp / "open").c_str(), 0777);
    // The link leads to a folder that passes, so its refusal shows that the link itself is looked
    // at and not followed.
    fs::create_directory_symlink(tmp / "mine", tmp / "link");
    putFile(tmp / "file", "x");
    EXPECT_EQ(checkPrivateFolder(tmp / "mine"), std::nullopt);
    for (const char* bad : {"open", "link", "file", "missing"})
        EXPECT_TRUE(checkPrivateFolder(tmp / bad)) << bad;
}

TEST(Paths, PlainFileNames) {
    struct Case {
        std::string name;
        bool plain;
    } cases[] = {{"data.txt", true},
                 {"QVSettingsFile.json", true},
                 {".hidden", true},
                 {"", false},
                 {"a/b", false},
                 {"/abs", false},
                 {"..", false},
                 {"../x", false},
                 {"x..json", false},
                 {".", false},  // the folder itself
                 {std::string("a\0b", 3), false}};
    // The rule is stricter than a search for parent steps: "x..json" names no other folder and is
    // still refused. The name with a zero byte would reach system calls cut short, as "a".
    for (const auto& c : cases) EXPECT_EQ(isPlainFileName(c.name), c.plain) << c.name;
}

TEST(Files, WriteAtomicCreatesAndReplacesLeavingNothingBehind) {
    TempFolder tmp;
    std::string path = tmp / "store.json";
    ASSERT_TRUE(files::writeAtomic(path, "first").ok);
    EXPECT_EQ(files::read(path), "first");
    // One MiB with a zero byte inside would expose code that treats the contents as a C string.
    std::string big(1 << 20, 'z');
    big[12345] = '\0';
    ASSERT_TRUE(files::writeAtomic(path, big).ok);
    EXPECT_EQ(files::read(path), big);
    ASSERT_TRUE(files::writeAtomic(path, "").ok);
    // An empty file reads as an empty text, not as the nullopt of a file that cannot be read.
    EXPECT_EQ(files::read(path), "");
    EXPECT_EQ(entries(tmp.dir), std::vector<std::string>{"store.json"});
}

TEST(Files, FailedWritesReportAndKeepTheOldState) {
    TempFolder tmp;
    putFile(tmp / "file", "x");
    fs::create_directory(tmp / "dir");
    putFile(tmp / "dir/inside", "keep");
    struct Case {
        std::string path, mention;
    } cases[] = {
        {tmp / "file/sub/s.json", tmp / "file/sub"},  // folder under a regular file
        {tmp / "missing/s.json", tmp / "missing"},    // folder that does not exist
        {tmp / "dir", tmp / "dir"},                   // a folder where the file should go
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = files::writeAtomic(c.path, "new");
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(static_cast<bool>(r));
        EXPECT_NE(r.error.find(c.mention), std::string::npos) << r.error;
    }
    EXPECT_EQ(files::read(tmp / "dir/inside"), "keep");
    // The same two entries as before, so no failed write left a temporary or replaced the folder
    // "dir".
    EXPECT_EQ(entries(tmp.dir), (std::vector<std::string>{"dir", "file"}));
}

// Root ignores permission bits, so this case only runs for a regular user (the case above under a
// regular file covers root).
TEST(Files, WriteIntoAReadOnlyFolderFails) {
    // Declared before the temporary folder, so that folder is both made and removed while this is
    // in force.
    testsupport::ObeyFilePermissions asAPlayer;
    ASSERT_TRUE(asAPlayer.holds());
    TempFolder tmp;
    fs::create_directory(tmp / "ro");
    putFile(tmp / "ro/s.json", "old");
    ::chmod((tmp / "ro").c_str(), 0500);
    // Mode 0500 allows entering and listing but no new or renamed entries. The old file itself
    // stays writable, so overwriting it in place would succeed; the expected failure shows the
    // write needs the folder.
    auto r = files::writeAtomic(tmp / "ro/s.json", "new");
    ::chmod((tmp / "ro").c_str(), 0700);
    // The checks come after the folder is writable again, otherwise its removal at the end could
    // fail.
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("Permission denied"), std::string::npos) << r.error;
    EXPECT_EQ(files::read(tmp / "ro/s.json"), "old");
}

TEST(Files, ReadGivesNothingForWhatIsNotARegularFile) {
    TempFolder tmp;
    fs::create_directory(tmp / "dir");
    EXPECT_EQ(files::read(tmp / "missing"), std::nullopt);
    EXPECT_EQ(files::read(tmp / "dir"), std::nullopt);
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
    // careless read would hang the run.
    ASSERT_EQ(::mkfifo((tmp / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(files::read(tmp / "pipe"), std::nullopt) << "refused, without waiting for a writer";
    EXPECT_FALSE(files::exists(tmp / "missing"));
    EXPECT_TRUE(files::exists(tmp / "dir"));
}

TEST(Files, MoveAsideNeverReplacesAnEarlierCopy) {
    TempFolder tmp;
    std::string path = tmp / "s.json";
    // The numbers count up from 1 while earlier copies exist: three rounds give .corrupt-1,
    // .corrupt-2 and .corrupt-3.
    for (int round = 1; round <= 3; ++round) {
        putFile(path, "broken " + std::to_string(round));
        auto aside = files::moveAside(path);
        ASSERT_TRUE(aside.has_value());
        EXPECT_EQ(*aside, path + ".corrupt-" + std::to_string(round));
        EXPECT_FALSE(files::exists(path));
    }
    // A gap is filled, the others stay.
    fs::remove(path + ".corrupt-2");
    putFile(path, "broken 4");
    // The lowest free number is taken, here 2, and not the one after the highest.
    EXPECT_EQ(files::moveAside(path), path + ".corrupt-2");
    EXPECT_EQ(files::read(path + ".corrupt-1"), "broken 1");
    EXPECT_EQ(files::read(path + ".corrupt-2"), "broken 4");
    EXPECT_EQ(files::read(path + ".corrupt-3"), "broken 3");
    EXPECT_EQ(files::moveAside(tmp / "missing"), std::nullopt);
}

TEST(Files, LeftoverTemporariesOfDeadProcessesAreRemoved) {
    TempFolder tmp;
    std::string path = tmp / "s.json";
    // The child ends at once and is waited for, which frees its process id; unreaped, it would
    // still look like a live process. _exit skips the exit handlers and the output buffers copied
    // from the parent.
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    // A temporary is named by a dot, the file's name, ".tmp-", the process id of its writer and a
    // random-looking tail, so its owner can be read from the name.
    std::string prefix = tmp / ".s.json.tmp-";
    putFile(prefix + std::to_string(dead) + "-aaaaaa", "partial");
    putFile(prefix + std::to_string(::getpid()) + "-bbbbbb", "ours, in flight");
    putFile(prefix + std::to_string(::getppid()) + "-cccccc", "a live process");
    putFile(tmp / ".other.json.tmp-" + std::to_string(dead) + "-dddddd", "another file's");
    putFile(path, "{}");

    // Only the first file goes: the next two belong to running processes, and the fourth to
    // another target file even though its process is dead. Five files less one leaves four.
    EXPECT_EQ(files::removeLeftoverTemporaries(path), 1u);
    EXPECT_FALSE(files::exists(prefix + std::to_string(dead) + "-aaaaaa"));
    EXPECT_EQ(entries(tmp.dir).size(), 4u);
}

// A parent is never empty: a file in the root gives "/" and a bare name gives ".", both usable as
// folders.
TEST(Files, ParentAndName) {
    EXPECT_EQ(files::parentOf("/a/b/c.json"), "/a/b");
    EXPECT_EQ(files::parentOf("/c.json"), "/");
    EXPECT_EQ(files::parentOf("c.json"), ".");
    EXPECT_EQ(files::nameOf("/a/b/c.json"), "c.json");
    EXPECT_EQ(files::nameOf("c.json"), "c.json");
}
