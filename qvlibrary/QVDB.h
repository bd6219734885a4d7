#pragma once
// QVDB: the application's SQL database, the file "data.db" in the documents folder, reached through
// the global handle db(). It is opened (and made when missing) at its first use and stays open for
// the rest of the run; the components that use it (the settings database, the game network, the
// timed alerts) each own their tables. A "data.db" that is not a database is moved aside and a new
// one made, with a WARNING; one that cannot be opened leaves the run working in memory.

#include "engine/storage/Database.h"

namespace qv {

class QVDB {
  public:
    static constexpr const char* kFileName = "data.db";

    // Opens the database unless it is open.
    static void load();
    static bool isLoaded();
    // Closes it (tests): the next use opens the documents folder's file again.
    static void reset();
};

// The global handle: the open database, opened at the first call.
engine::sql::Database& db();

}  // namespace qv
