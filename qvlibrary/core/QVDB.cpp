/*
 * Opens the database on demand and drains the changes that had to wait for a lock. The database
 * calls watchWaitingChanges when changes start to wait; that connects a frame listener which
 * retries at intervals, and a system listener which makes a longer attempt at suspend and exit.
 * Both find the database through state(), so after a reset they see the current one or none.
 */
#include "qvlibrary/core/QVDB.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Paths.h"

namespace qv {

namespace {

struct State {
    std::shared_ptr<engine::sql::Database> database;
    engine::Connection frames;  // tries the waiting changes again, connected only while some wait
    engine::Connection system;  // and writes them at suspend and exit
    double nextTry = 0;
};

State& state() {
    static State s;
    return s;
}

void flushAtLifecycle(const engine::Table& event) {
    auto& database = state().database;
    if (!database || database->pendingWrites() == 0) return;
    const std::string type = event.text("type");
    if (type == "applicationSuspend") {
        // The result is not needed here: changes that still wait stay pending for later tries.
        // Only at exit does a failure mean loss, hence the warning there.
        database->flushPending(QVDB::kSuspendWaitMs);
    } else if (type == "applicationExit" && !database->flushPending(QVDB::kExitWaitMs)) {
        engine::log::warning("QVDB", "exit",
                             std::to_string(database->pendingWrites()) + " changes are lost: " +
                                 database->path() + " stayed locked by another program");
    }
}

// Called when changes start to wait for the lock.
void watchWaitingChanges() {
    State& s = state();
    auto& runtime = engine::runtime();
    // The first retry comes a full interval later: changes that start to wait at frame time 1000
    // are tried from 1250 on.
    s.nextTry = runtime.frameTime() + QVDB::kRetryMs;
    if (!s.frames.connected())
        s.frames = runtime.addFrameListener([](const engine::Table& event) {
            State& st = state();
            // Nothing waits any more (a later statement wrote it first): no work on the next frames.
            if (!st.database || st.database->pendingWrites() == 0) {
                st.frames.disconnect();
                return;
            }
            const double now = event.number("time");
            if (now < st.nextTry) return;
            // Set before the attempt, so a failed try at 1260 is followed by the next one no
            // sooner than 1510.
            st.nextTry = now + QVDB::kRetryMs;
            if (st.database->flushPending()) st.frames.disconnect();
        });
    // Unlike the frame listener, this one stays connected once the changes are written;
    // flushAtLifecycle returns early when nothing is pending.
    if (!s.system.connected()) s.system = runtime.addEventListener("system", flushAtLifecycle);
}

}  // namespace

void QVDB::load() {
    State& s = state();
    if (s.database) return;
    s.database = engine::sql::Database::open(
        {.path = engine::paths().pathForFile(kFileName, engine::Folder::Documents),
         .busyTimeoutMs = kBusyTimeoutMs,
         .component = "QVDB",
         .onWritesWaiting = watchWaitingChanges});
}

bool QVDB::isLoaded() {
    return state().database != nullptr;
}

void QVDB::reset() {
    state() = State();
}

engine::sql::Database& db() {
    // Loading on each call costs one pointer check once open, and makes the handle work again
    // after reset.
    QVDB::load();
    return *state().database;
}

}  // namespace qv
