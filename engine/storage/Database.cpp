/*
 * Runs bound statements on one SQLite connection and keeps the program going when its file is
 * damaged, locked or unwritable. open() settles which database is used, and from then on
 * statements pass through run(), which only compiles, binds and steps. Around it, execute() and
 * write() set the lock wait and hand failures to noteFailure(), which may swap the connection for
 * a copy in memory and ask for a second try. Writes that meet the lock go into a queue that
 * flushPending() empties in one transaction. The depth of open transactions steers these paths:
 * while it is above zero, the queue is not written and the connection is not swapped.
 */
#include "engine/storage/Database.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace engine::sql {

namespace {

// A trailing "; " passes, but an SQL comment after the statement counts as more text, and run()
// then refuses the whole.
bool onlyEndOfStatements(std::string_view rest) {
    return rest.find_first_not_of("; \t\r\n") == std::string_view::npos;
}

// The file takes no change: read-only, or no journal can be made beside it.
bool isUnwritable(int code) {
    return code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM;
}

Result failure(int code, std::string error) {
    Result r;
    r.ok = false;
    r.code = code;
    r.error = std::move(error);
    return r;
}

int bindValue(sqlite3_stmt* st, int index, const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Nil:
            return sqlite3_bind_null(st, index);
        case Value::Kind::Boolean:
            return sqlite3_bind_int(st, index, v.asBoolean() ? 1 : 0);
        case Value::Kind::Number:
            // A 64-bit integer ends near 9.22e18, so a larger whole number such as 1e19 is bound
            // as a real instead of overflowing.
            if (v.isInteger() && std::fabs(v.asNumber()) < 9.2e18)
                return sqlite3_bind_int64(st, index, v.asInteger());
            return sqlite3_bind_double(st, index, v.asNumber());
        case Value::Kind::Text:
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the text need not
            // live until the statement is stepped. The explicit size keeps zero bytes inside the
            // text.
            return sqlite3_bind_text(st, index, v.asText().data(), static_cast<int>(v.asText().size()),
                                     SQLITE_TRANSIENT);
        default:
            return SQLITE_MISMATCH;  // tables, callbacks and display objects have no column form
    }
}

// Integers come back as doubles, exact up to 2^53: a stored 9007199254740993 reads as
// 9007199254740992.
Value columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            return Value(static_cast<double>(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT:
            return Value(sqlite3_column_double(st, i));
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            // SQLite gives a null pointer for an empty blob, and a std::string cannot be built
            // from null, hence the fallback to "".
            auto* data = static_cast<const char*>(sqlite3_column_blob(st, i));
            return Value(std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(st, i))));
        }
        default:
            return Value();
    }
}

}  // namespace

bool Result::isConstraint() const {
    return code == SQLITE_CONSTRAINT;
}

bool Result::isBusy() const {
    return code == SQLITE_BUSY;
}

bool warnFailureOnce(log::OnceWarnings& warnings, const Result& r, std::string_view component,
                     std::string_view operation, std::string_view prefix) {
    if (!r && !r.reported) warnings.warning(operation, component, operation, std::string(prefix) + r.error);
    return r.ok;
}

std::optional<Table> Result::first() const {
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

Value Result::scalar() const {
    if (rows.empty() || rows.front().empty()) return Value();
    Value out;
    // The callback may run for further columns; the flag keeps the first value it was given.
    bool taken = false;
    rows.front().forEach([&](const Value&, const Value& v) {
        if (!taken) out = v, taken = true;
    });
    return out;
}

std::shared_ptr<Database> Database::open(const DatabaseParams& params) {
    std::shared_ptr<Database> d(new Database());
    d->path_ = params.path;
    d->component_ = params.component;
    d->busyTimeoutMs_ = params.busyTimeoutMs;
    d->onWritesWaiting_ = params.onWritesWaiting;
    d->inMemory_ = params.path == ":memory:";
    const std::string& who = params.component;
    std::string error;
    bool broken = false;
    if (d->openFile(params.path, error, broken)) {
        // SQLite can open a write-protected file read-only without an error. Moving to memory now,
        // before any change is tried, means reads and writes use the same copy from the start.
        if (!d->inMemory_ && sqlite3_db_readonly(d->db_, "main") == 1)
            d->moveIntoMemory("open", "the file is read-only");
        return d;
    }

    // Only damage leads here. A file that failed to open for another reason, such as
    // SQLITE_CANTOPEN, stays where it is and the run falls through to memory.
    if (broken) {
        if (auto target = files::moveAside(params.path)) {
            // A journal belongs to the file it came with: it goes aside with it.
            for (const char* sidecar : {"-journal", "-wal", "-shm"})
                if (files::exists(params.path + sidecar))
                    std::rename((params.path + sidecar).c_str(), (*target + sidecar).c_str());
            // The path is free now, so opening creates an empty file there. If that fails too,
            // error holds the new reason and the fallback below reports it.
            if (d->openFile(params.path, error, broken)) {
                d->movedAside_ = target;
                log::warning("WARNING : " + who + " : open - File " + params.path +
                             " is not a database; moved it aside as " + *target + " and started a new one");
                return d;
            }
        } else {
            error = "it is not a database and could not be moved aside";
        }
    }
    log::warning("WARNING : " + who + " : open - cannot use " + params.path + " (" + error +
                 "); this run keeps its data in memory only");
    // Set before opening, so that failures are no longer treated as those of a file that could be
    // left for memory. path_ keeps the file's name for the warnings.
    d->inMemory_ = true;
    d->openFile(":memory:", error, broken);
    return d;
}

// Leaves db_ open when it returns true and null when it returns false. broken tells open() whether
// the file's content is at fault, and so whether it may be moved aside.
bool Database::openFile(const std::string& path, std::string& error, bool& broken) {
    close();
    broken = false;
    // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use one Database
    // at the same time.
    int rc = sqlite3_open_v2(path.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails. It holds the message, so
        // it is read before close(), which still has to release it.
        error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        broken = (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
        close();
        return false;
    }
    // The check below is the first statement to touch the file and may meet a lock, so the wait
    // must be set before it.
    setWait(busyTimeoutMs_);
    // SQLite reads a file lazily: check it now, while it can still be set aside.
    Result check = run("PRAGMA quick_check", {});
    // A file another program holds locked is a database in use: it stays ours, unchecked.
    if (check.isBusy()) {
        noteFailure(check, "open");
        return true;
    }
    if (!check || check.scalar() != "ok") {
        // A check that ran and answered anything but "ok" proves damage. One that could not run
        // counts as damage only with the two codes that say so.
        broken = !check ? (check.code == SQLITE_NOTADB || check.code == SQLITE_CORRUPT) : true;
        error = check ? "it fails its integrity check" : check.error;
        close();
        return false;
    }
    return true;
}

void Database::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    // The timeout belongs to the connection. Without this reset, setWait() would take the old
    // value for the new connection's and skip setting it.
    waitingMs_ = -1;
}

Database::~Database() {
    close();
}

// Must run before the next call on the connection, which may replace the message. The mask reduces
// an extended code to its primary one, for example 1032 to 8 (SQLITE_READONLY), which is what
// isBusy(), isConstraint() and isUnwritable() compare with.
Result Database::statementResult(int code) const {
    return failure(code & 0xff, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
}

void Database::setWait(int ms) {
    if (!db_ || waitingMs_ == ms) return;
    sqlite3_busy_timeout(db_, ms);
    waitingMs_ = ms;
}

void Database::warnOnce(std::string_view cause, std::string_view operation, std::string_view what) {
    warnings_.warning(cause, component_, operation, what);
}

bool Database::noteFailure(Result& r, std::string_view operation) {
    if (r.ok) return false;
    if (r.isBusy()) {
        noWaitUntil_ = std::chrono::steady_clock::now() + kNoWaitAfterLock;
        warnOnce("locked", operation,
                 path_ +
                     " is locked by another program: changes wait until it is free, and reads find "
                     "only what this run knows");
        r.reported = true;
        return false;
    }
    // Within a transaction the connection stays, because the transaction lives in it; the failure
    // then goes back to the caller.
    if (isUnwritable(r.code) && !inMemory_ && depth_ == 0) return moveIntoMemory(operation, r.error);
    return false;
}

// Returns false with the old connection untouched when no memory database can be opened. Otherwise
// the swap takes place even if the copy failed, and the warning then says that the run starts
// empty.
bool Database::moveIntoMemory(std::string_view operation, const std::string& why) {
    sqlite3* memory = nullptr;
    if (sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(memory);
        return false;
    }
    bool copied = false;
    if (sqlite3_backup* backup = sqlite3_backup_init(memory, "main", db_, "main")) {
        // -1 copies all pages in one step; only SQLITE_DONE means the copy is complete. The backup
        // reads from db_, so it has to be finished before close().
        copied = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        sqlite3_backup_finish(backup);
    }
    close();
    db_ = memory;
    inMemory_ = true;
    setWait(busyTimeoutMs_);
    warnOnce("unwritable", operation,
             path_ + " cannot be written (" + why + "); this run keeps its changes in memory only" +
                 (copied ? "" : ", starting empty"));
    return true;
}

// Leaves the queue, the wait and noteFailure() to its callers, which lets openFile() and
// flushPending() use it without calling themselves again.
Result Database::run(Sql sql, const std::vector<Value>& params) {
    if (!db_) return failure(SQLITE_MISUSE, "the database is not open");
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    std::string_view text = sql.text();
    int rc = sqlite3_prepare_v2(db_, text.data(), static_cast<int>(text.size()), &st, &tail);
    if (rc != SQLITE_OK) return statementResult(rc);
    // Finalizes the statement on each return below. A failure's message is read while the return
    // value is built, before this destructor runs.
    struct Finalize {
        sqlite3_stmt* st;
        ~Finalize() { sqlite3_finalize(st); }
    } finalize{st};
    if (!st) return failure(SQLITE_MISUSE, "no statement in the text");
    // prepare compiles only the first statement: a second one would silently not run.
    std::string_view rest = tail ? text.substr(static_cast<size_t>(tail - text.data())) : std::string_view();
    if (!onlyEndOfStatements(rest)) return failure(SQLITE_MISUSE, "one statement at a time");

    int expected = sqlite3_bind_parameter_count(st);
    // SQLite would quietly read an unbound parameter as NULL, so the count must match exactly. It
    // is the highest parameter number: a text using ?1 twice takes one value.
    if (static_cast<size_t>(expected) != params.size())
        return failure(SQLITE_RANGE, "the statement takes " + std::to_string(expected) + " parameters, not " +
                                         std::to_string(params.size()));
    for (size_t i = 0; i < params.size(); ++i) {
        rc = bindValue(st, static_cast<int>(i + 1), params[i]);
        if (rc == SQLITE_MISMATCH)
            return failure(rc, "parameter " + std::to_string(i + 1) + " is a " +
                                   Value::kindName(params[i].kind()) + ", which has no column form");
        if (rc != SQLITE_OK) return statementResult(rc);
    }

    Result result;
    int columns = sqlite3_column_count(st);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Table row;
        // Rows are keyed by column name, so two result columns of the same name need an AS to be
        // told apart.
        for (int i = 0; i < columns; ++i) row.set(sqlite3_column_name(st, i), columnValue(st, i));
        result.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) return statementResult(rc);
    result.changes = sqlite3_changes64(db_);
    return result;
}

// With the lock met at 0 ms, a statement at 100 ms does not wait at all, while one at 300 ms again
// waits up to busyTimeoutMs_.
int Database::calmWait() const {
    return std::chrono::steady_clock::now() < noWaitUntil_ ? 0 : busyTimeoutMs_;
}

Result Database::execute(Sql sql, const std::vector<Value>& params) {
    if (!pending_.empty()) flushPending();
    // Comes after the flush, which sets its own wait of 0 on the connection.
    setWait(calmWait());
    Result r = run(sql, params);
    if (noteFailure(r, "execute")) r = run(sql, params);
    return r;
}

Result Database::runTogether(const std::vector<Statement>& statements) {
    if (statements.size() == 1) return run(statements.front().sql, statements.front().params);
    // Only the call that began the transaction may end it; inside a caller's transaction the
    // statements just join in.
    const bool own = depth_ == 0;
    if (own)
        if (Result begun = run("BEGIN IMMEDIATE", {}); !begun) return begun;
    Result first;
    int64_t changes = 0;
    for (const Statement& s : statements) {
        Result r = run(s.sql, s.params);
        if (r.isBusy()) {
            if (own) run("ROLLBACK", {});
            return r;
        }
        changes += r.changes;
        if (!r && first.ok) first = std::move(r);
    }
    if (own)
        if (Result done = run("COMMIT", {}); !done) {
            run("ROLLBACK", {});
            return done;
        }
    // The total covers the statements that worked, even when the result is a failure: three
    // single-row inserts with one refused give ok false and changes 2.
    first.changes = changes;
    return first;
}

Result Database::write(Sql sql, std::vector<Value> params) {
    std::vector<Statement> one;
    one.push_back({sql, std::move(params)});
    return write(std::move(one));
}

Result Database::write(std::vector<Statement> statements) {
    if (statements.empty()) return Result();
    Result r;
    // Later changes go after those that wait, never before them.
    if (pending_.empty() || flushPending()) {
        setWait(calmWait());
        r = runTogether(statements);
        if (noteFailure(r, "write")) r = runTogether(statements);
        // Only the lock leads to the queue. Inside a transaction even that goes back to the
        // caller, since a queued change would run later, outside the transaction it was meant for.
        if (!r.isBusy() || depth_ > 0) return r;
    }
    return keep(std::move(statements));
}

Result Database::keep(std::vector<Statement> statements) {
    // Counts statements, not groups, and takes a group whole or not at all: with 9998 waiting, a
    // group of two fits and a group of three is refused.
    if (pendingCount_ + statements.size() > kMostPending) {
        warnOnce("too many waiting", "write",
                 "more than " + std::to_string(kMostPending) + " changes wait for " + path_ +
                     ": later ones are not kept");
        Result refused = failure(SQLITE_BUSY, "too many changes wait for the lock");
        refused.reported = true;
        return refused;
    }
    const bool first = pending_.empty();
    pendingCount_ += statements.size();
    pending_.push_back(std::move(statements));
    // Called after the push, so an owner that flushes straight away finds the change in the queue.
    if (first && onWritesWaiting_) onWritesWaiting_();
    Result kept;
    kept.deferred = true;
    return kept;
}

size_t Database::pendingWrites() const {
    return pendingCount_;
}

bool Database::flushPending(int waitMs) {
    if (pending_.empty()) return true;
    if (depth_ > 0) return false;  // the caller's transaction comes first
    setWait(waitMs);
    // Nothing was written: the changes wait on, or go into the run's copy in memory when the file
    // takes none.
    auto notNow = [&](Result r, bool rollBack) {
        // The rollback goes first because noteFailure() may replace the connection that holds the
        // transaction.
        if (rollBack) run("ROLLBACK", {});
        // Repeats at most once: after the move inMemory_ is true, and noteFailure() can no longer
        // ask for another try.
        if (noteFailure(r, "write")) return flushPending(waitMs);
        if (!r.isBusy())
            warnOnce("cannot write waiting changes", "write",
                     "the changes that wait cannot be written: " + r.error);
        return false;
    };
    Result begun = run("BEGIN IMMEDIATE", {});
    if (!begun) return notNow(std::move(begun), false);
    Result first;
    for (const auto& together : pending_)
        for (const Statement& s : together) {
            Result r = run(s.sql, s.params);
            // The rollback undoes the statements already run and the queue is still whole, so the
            // next attempt writes nothing twice.
            if (r.isBusy()) return notNow(std::move(r), true);
            if (!r && first.ok) first = std::move(r);
        }
    // An unwritable file fails the changes through no fault of their own, so they are tried again
    // in memory. Other failures, such as a constraint, do not hold back the rest: the commit goes
    // on and the failed change is dropped with a warning.
    if (!first && isUnwritable(first.code) && !inMemory_) return notNow(std::move(first), true);
    if (Result done = run("COMMIT", {}); !done) return notNow(std::move(done), true);
    if (!first)
        warnOnce("a waiting change failed", "write",
                 "a change that waited for the lock failed: " + first.error);
    log::print(component_ + " : write - " + path_ + " is free again: " + std::to_string(pendingCount_) +
               " waiting changes written");
    // Emptied only once COMMIT has succeeded; each earlier return keeps the changes waiting.
    pending_.clear();
    pendingCount_ = 0;
    return true;
}

Database::Transaction Database::transaction() {
    // At depth 0, execute() tries the queue before BEGIN, so older changes go in first. A plain
    // BEGIN takes no lock yet, so a later statement in the scope can still be the one that meets
    // it.
    Result begun = depth_ == 0 ? execute("BEGIN") : execute("SAVEPOINT nested");
    if (!begun) return Transaction(nullptr, false);
    // Counted only after a successful begin: the outermost transaction makes it 1 and is not
    // nested, the next makes it 2 and is a savepoint. The savepoints share one name, which SQLite
    // resolves to the innermost, so inner transactions must end before outer ones.
    ++depth_;
    return Transaction(this, depth_ > 1);
}

Database::Transaction::Transaction(Transaction&& other) noexcept : db_(other.db_), nested_(other.nested_) {
    // The source lets go, so that only one of the two objects ends the transaction and lowers the
    // depth.
    other.db_ = nullptr;
}

Result Database::Transaction::commit() {
    if (!db_) return failure(SQLITE_MISUSE, "no transaction to commit");
    Result r = nested_ ? db_->execute("RELEASE nested") : db_->execute("COMMIT");
    // After a failed commit the transaction stays active: the caller may commit again, or the
    // destructor rolls it back.
    if (r) {
        --db_->depth_;
        db_ = nullptr;
    }
    return r;
}

Database::Transaction::~Transaction() {
    if (!db_) return;
    if (nested_) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes it.
        db_->execute("ROLLBACK TO nested");
        db_->execute("RELEASE nested");
    } else {
        db_->execute("ROLLBACK");
    }
    // Lowered last, so that the statements above still see an open transaction and execute() does
    // not try to flush the queue inside it.
    --db_->depth_;
}

}  // namespace engine::sql
