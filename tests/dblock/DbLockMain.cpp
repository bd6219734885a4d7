// db_lock: another program holding an SQLite file locked, for tests of what the game does then.
//
//   db_lock FILE exclusive|immediate READY_FILE
//
// Opens FILE with a connection of its own, begins an exclusive transaction (no one else reads or
// writes) or an immediate one (others read, no one else writes), writes READY_FILE once it holds
// the lock, and holds it until SIGTERM; then it commits and exits 0.

#include <sqlite3.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

volatile std::sig_atomic_t released = 0;

void release(int) {
    released = 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[2], "exclusive") != 0 && std::strcmp(argv[2], "immediate") != 0)) {
        std::fprintf(stderr, "usage: db_lock FILE exclusive|immediate READY_FILE\n");
        return 2;
    }
    std::signal(SIGTERM, release);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "db_lock: cannot open %s\n", argv[1]);
        return 1;
    }
    sqlite3_busy_timeout(db, 10000);
    const char* begin = std::strcmp(argv[2], "exclusive") == 0 ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE";
    if (sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "db_lock: %s: %s\n", begin, sqlite3_errmsg(db));
        return 1;
    }
    std::ofstream(argv[3]) << "locked\n";
    while (!released) usleep(1000);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
