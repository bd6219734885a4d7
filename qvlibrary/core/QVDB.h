#pragma once
// QVDB: the application's SQL database, the file "data.db" in the documents folder, reached through
// the global handle db(). It is opened (and made when missing) at its first use and stays open for
// the rest of the run; the components that use it (the settings database, the game network, the
// timed alerts) each own their tables. A "data.db" that is not a database is moved aside and a new
// one made, with a WARNING; one that cannot be opened leaves the run working in memory.
//
// The frame loop never waits on another program's lock: a statement waits a few ms at most. The
// changes that meet the lock (db().write) are kept and written, in order, once it is gone: tried
// again every kRetryMs of frame time, and at suspend and exit, where the loop may wait a bounded
// time for the lock.

#include "engine/storage/Database.h"

namespace qv {

class QVDB {
  public:
    static constexpr const char* kFileName = "data.db";
    static constexpr int kBusyTimeoutMs = 3;    // what one statement on the frame loop may wait
    static constexpr double kRetryMs = 250;     // frame time between tries of the waiting changes
    static constexpr int kSuspendWaitMs = 100;  // what going to the background may wait for the lock
    static constexpr int kExitWaitMs = 2000;    // what the exit may wait for it

    // Opens the database unless it is open.
    static void load();
    static bool isLoaded();
    // Closes it (tests): the next use opens the documents folder's file again.
    static void reset();
};

// The global handle: the open database, opened at the first call.
engine::sql::Database& db();

}  // namespace qv
