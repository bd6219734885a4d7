#pragma once
// A small SQLite wrapper. Every statement is a text written into the program (Sql only takes a
// string literal), and every piece of data reaches it as a bound parameter, so no data can change
// what a statement does. One statement per call; a text holding a second one is refused.
//
// Opening a file that is not a database (or one that fails SQLite's quick check) moves it aside
// as "<path>.corrupt-<n>", starts a new one and says so in one WARNING line. A file that cannot be
// opened at all (a folder, no permission) is left alone and the run goes on with a database in
// memory, also with a WARNING: nothing is lost on disk. So does a file that can be read but not
// written (a read-only file, or a folder where no journal can be made): the run goes on with a copy
// of it in memory, so that it reads back what it changed.
//
// Another program may hold the file locked. A statement waits at most busyTimeoutMs for it (a few
// ms on the frame loop), and after meeting the lock the next ones do not wait at all for a moment.
// A change made with write() that meets the lock is kept, in order, and written by flushPending()
// once the lock is gone (a later write() tries first too); a read meets the lock as a failure
// (isBusy()). The lock is said once per open in one WARNING line; so is each other cause of failing
// writes. A result whose failure the database has already reported has `reported` set.
//
// Values: nil binds NULL, a boolean 0 or 1, a whole number an integer, another number a real, a
// text a text. Rows come back as tables from column name to value (NULL columns are absent).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Value.h"

struct sqlite3;

namespace engine::sql {

// The text of one statement, fixed when the program is built.
class Sql {
  public:
    template <size_t N>
    consteval Sql(const char (&text)[N]) : text_(text, N - 1) {}
    std::string_view text() const { return text_; }

  private:
    std::string_view text_;
};

struct Result {
    bool ok = true;
    int code = 0;            // SQLite's primary result code; 0 on success
    std::string error = {};  // SQLite's message, for a WARNING line
    std::vector<Table> rows = {};
    int64_t changes = 0;    // rows inserted, updated or deleted by the statement
    bool deferred = false;  // a write kept until the lock is gone (ok, nothing changed yet)
    bool reported = false;  // the database has said why it failed: no second WARNING is needed

    explicit operator bool() const { return ok; }
    // A UNIQUE, PRIMARY KEY, NOT NULL or CHECK rule refused the change.
    bool isConstraint() const;
    // Another connection holds the lock.
    bool isBusy() const;
    // The first row, when there is one.
    std::optional<Table> first() const;
    // The first column of the first row, or nil.
    Value scalar() const;
};

// For a database's users: says why the statement failed in one WARNING line ("<prefix><error>"),
// once per operation for these warnings, unless the database has said it already. True when it
// worked.
bool warnFailureOnce(log::OnceWarnings& warnings, const Result& r, std::string_view component,
                     std::string_view operation, std::string_view prefix = {});

// One statement and its parameters, for writes that belong together.
struct Statement {
    Sql sql;
    std::vector<Value> params = {};
};

struct DatabaseParams {
    std::string path = {};               // the file; ":memory:" for a database that lives only in memory
    int busyTimeoutMs = 1000;            // how long a statement waits for a lock another process holds
    std::string component = "Database";  // named in the WARNING lines
    // Called when writes start waiting for the lock (the queue was empty), so that the owner
    // can call flushPending() later.
    std::function<void()> onWritesWaiting = {};
};

class Database {
  public:
    // Never null: the file, a new file in place of a broken one, or a database in memory.
    static std::shared_ptr<Database> open(const DatabaseParams& params);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& path() const { return path_; }
    // The file could not be used and the database lives in memory for this run.
    bool inMemory() const { return inMemory_; }
    // Where a broken file was moved when this database was opened.
    const std::optional<std::string>& movedAside() const { return movedAside_; }

    // Runs one statement with its parameters bound in order (?1, ?2, ... or plain ?). Writes that
    // are waiting for the lock are tried first, so that a read sees them once they are written.
    Result execute(Sql sql, const std::vector<Value>& params = {});
    Result execute(Sql sql, std::initializer_list<Value> params) {
        return execute(sql, std::vector<Value>(params));
    }

    // A change (a statement that writes: CREATE, INSERT, UPDATE, DELETE): run now or, when it meets
    // the lock or others wait before it, kept and run later in order (the result is then ok and
    // `deferred`).
    Result write(Sql sql, std::vector<Value> params = {});
    Result write(Sql sql, std::initializer_list<Value> params) {
        return write(sql, std::vector<Value>(params));
    }
    // Changes that belong together, in one transaction: all now, or all kept. A statement that
    // fails for another reason than the lock does not stop the others; the result is the first
    // such failure.
    Result write(std::vector<Statement> statements);

    // Writes what waits, in order, in one transaction, waiting at most waitMs for the lock. True
    // when nothing waits any more.
    bool flushPending(int waitMs = 0);
    // Statements that wait for the lock.
    size_t pendingWrites() const;

    // A transaction for the scope: commit() keeps its changes; leaving the scope without it rolls
    // them back. Transactions nest (inner ones are savepoints).
    class Transaction {
      public:
        Transaction(Transaction&& other) noexcept;
        Transaction& operator=(Transaction&&) = delete;
        ~Transaction();
        Result commit();
        bool active() const { return db_ != nullptr; }

      private:
        friend class Database;
        Transaction(Database* db, bool nested) : db_(db), nested_(nested) {}
        Database* db_;
        bool nested_;
    };
    // Begins a transaction; inactive (and failing to commit) when it could not begin.
    Transaction transaction();

    // At most this many statements wait for the lock; later writes are refused (said once).
    static constexpr size_t kMostPending = 10000;
    // After meeting the lock, statements do not wait for it for this long.
    static constexpr std::chrono::milliseconds kNoWaitAfterLock{250};

  private:
    Database() = default;
    bool openFile(const std::string& path, std::string& error, bool& broken);
    void close();
    Result statementResult(int code) const;
    Result run(Sql sql, const std::vector<Value>& params);
    // The statements in one transaction (or in the caller's, when one is open).
    Result runTogether(const std::vector<Statement>& statements);
    void setWait(int ms);
    // After every statement: the lock starts the pause in waiting; an unwritable file moves the
    // run into memory. True when the statement should be run again (in memory).
    bool noteFailure(Result& r, std::string_view operation);
    Result keep(std::vector<Statement> statements);
    int calmWait() const;
    bool moveIntoMemory(std::string_view operation, const std::string& why);
    void warnOnce(std::string_view cause, std::string_view operation, std::string_view what);

    sqlite3* db_ = nullptr;
    std::string path_;
    std::string component_;
    int busyTimeoutMs_ = 0;
    int waitingMs_ = -1;  // the busy timeout set on the connection now
    std::chrono::steady_clock::time_point noWaitUntil_{};
    std::function<void()> onWritesWaiting_;
    bool inMemory_ = false;
    std::optional<std::string> movedAside_;
    int depth_ = 0;  // open transactions
    std::deque<std::vector<Statement>> pending_;
    size_t pendingCount_ = 0;
    log::OnceWarnings warnings_;
};

}  // namespace engine::sql
