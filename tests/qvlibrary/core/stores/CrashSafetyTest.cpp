// A process killed at any moment while it saves the settings store leaves a file that reads back
// whole: the content of the save before, or of the one it was doing.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "StoreFixture.h"
#include "engine/core/Random.h"
#include "engine/storage/Files.h"

using engine::Table;
using engine::Value;

namespace {

constexpr int kKeys = 24;

std::string payload(int64_t n) {
    std::string s;
    for (int i = 0; i < 3000; ++i) s += std::to_string(n * 7919 + i % 97);
    return s;
}

// Every key of one save carries the save's number, so a mix of two saves shows.
void fill(qv::QVSettingsFile& store, int64_t n) {
    store.write("n", n);
    for (int k = 0; k < kKeys; ++k) store.write("key" + std::to_string(k), n * 1000 + k);
    store.write("nested", Table{{"n", n}, {"list", Table::list({n, n + 1, n + 2})}});
    store.write("payload", payload(n));
}

// The save number the file holds, after checking it is whole; -1 when it is not.
int64_t checkWhole(const std::string& path, std::string& problem) {
    auto text = engine::files::read(path);
    if (!text) return problem = "file missing", -1;
    auto decoded = engine::json::decode(*text);
    if (!decoded.value || !decoded.value->isTable()) return problem = "not an object: " + decoded.error, -1;
    Table t = decoded.value->asTable();
    int64_t n = t.get("n").asInteger(-1);
    for (int k = 0; k < kKeys; ++k)
        if (t.get("key" + std::to_string(k)) != Value(n * 1000 + k))
            return problem = "key" + std::to_string(k), -1;
    auto nested = t.table("nested");
    if (!nested || nested->get("n") != Value(n) || nested->table("list")->get(3) != Value(n + 2))
        return problem = "nested", -1;
    if (t.get("payload") != Value(payload(n))) return problem = "payload", -1;
    return n;
}

}  // namespace

using QVSettingsFile = StoreTest;

TEST_F(QVSettingsFile, KilledWhileSavingLeavesOldOrNewContent) {
    const std::string path = file("QVSettingsFile.json");
    {
        qv::QVSettingsFile store;
        fill(store, 0);
        ASSERT_TRUE(store.save());
    }
    engine::Random timing(1234);
    int64_t last = 0;
    int kills = 0;
    for (int round = 0; round < 200; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            qv::QVSettingsFile store;
            int64_t n = store.read("n").asInteger(-1);
            if (n < 0) ::_exit(3);  // the file did not read back: the parent sees the exit status
            char go = 1;
            if (::write(ready[1], &go, 1) != 1) ::_exit(4);
            for (;;) {
                fill(store, ++n);
                if (!store.save()) ::_exit(5);
            }
        }
        ::close(ready[1]);
        char go = 0;
        ssize_t got = ::read(ready[0], &go, 1);
        ::close(ready[0]);
        if (got == 1) {
            // A save takes a few ms (mostly fsync): the kill falls anywhere across several of them.
            ::usleep(static_cast<useconds_t>(timing.integer(0, 15000)));
            ::kill(child, SIGKILL);
            ++kills;
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child stopped by itself, status "
                                         << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

        std::string problem;
        int64_t n = checkWhole(path, problem);
        ASSERT_GE(n, 0) << "round " << round << ": broken file: " << problem;
        ASSERT_GE(n, last) << "round " << round << ": an older save came back";
        last = n;
    }
    EXPECT_EQ(kills, 200);
    EXPECT_GT(last, 0) << "the children saved at least once";

    // Kills landed in the middle of saves (their temporary files are left), and those files are
    // tidied; nothing was ever found broken.
    size_t leftovers = engine::files::removeLeftoverTemporaries(path);
    EXPECT_GT(leftovers, 0u) << "no kill hit a save in progress";
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(docs)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"QVSettingsFile.json"});
}
