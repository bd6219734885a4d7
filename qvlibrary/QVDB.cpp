/*
 * Holds the process's one database handle and opens it on demand, so callers of db() need no
 * set-up call.
 */
#include "qvlibrary/QVDB.h"

#include <memory>

#include "engine/storage/Paths.h"

namespace qv {

namespace {

std::shared_ptr<engine::sql::Database>& handle() {
    static std::shared_ptr<engine::sql::Database> database;
    return database;
}

}  // namespace

void QVDB::load() {
    if (handle()) return;
    handle() = engine::sql::Database::open(
        {.path = engine::paths().pathForFile(kFileName, engine::Folder::Documents), .component = "QVDB"});
}

bool QVDB::isLoaded() {
    return handle() != nullptr;
}

void QVDB::reset() {
    handle().reset();
}

engine::sql::Database& db() {
    QVDB::load();
    // The caller only borrows this reference; reset drops the handle behind it, so call db() again
    // afterwards.
    return *handle();
}

}  // namespace qv
