#pragma once
// Another program holding an SQLite file locked: the db_lock program (tests/dblock), run as a
// process of its own with its own connection, so that the lock is as real as the one a second copy
// of the game or a database browser would hold. Header-only: the test's own PLIMMETS_BINARY_DIR
// finds the program.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/support/SpawnedProgram.h"

namespace testsupport {

class DatabaseLock {
  public:
    enum class Kind {
        exclusive,  // no one else reads or writes
        immediate,  // others read; no one else writes
    };

    // Returns once the lock is held; nullptr (with the reason in *error) when it cannot be.
    static std::unique_ptr<DatabaseLock> hold(const std::string& file, Kind kind = Kind::exclusive,
                                              std::string* error = nullptr) {
        auto fail = [&](std::string why) -> std::unique_ptr<DatabaseLock> {
            if (error) *error = std::move(why);
            return nullptr;
        };
        const std::string ready = file + ".lock-held";
        std::remove(ready.c_str());
        std::unique_ptr<DatabaseLock> lock(new DatabaseLock());
        std::string why;
        lock->pid_ = spawnUntilReady({std::string(PLIMMETS_BINARY_DIR) + "/db_lock", file,
                                      kind == Kind::exclusive ? "exclusive" : "immediate", ready},
                                     ready, why);
        std::remove(ready.c_str());
        if (lock->pid_ <= 0 || !why.empty()) return fail(why);
        return lock;
    }

    ~DatabaseLock() { release(); }
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    // Commits, ends the program and waits for it; true when it ended cleanly.
    bool release() {
        if (pid_ <= 0) return true;
        kill(pid_, SIGTERM);
        int status = 0;
        const pid_t ended = waitpid(pid_, &status, 0);
        pid_ = -1;
        return ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    DatabaseLock() = default;
    pid_t pid_ = -1;
};

}  // namespace testsupport
