/*
 * Runs SQL on one SQLite connection and hands the rows back as tables. open() tries the file, then
 * a fresh file in place of a broken one, then memory, led by the broken flag that openFile() sets.
 * Statements, including the integrity check and those of the transactions, go through execute(),
 * which prepares, binds, steps and finalizes within one call. Transactions count themselves in
 * depth_, so they must end in the reverse order of their start.
 */
#include "engine/storage/Database.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace engine::sql {

namespace {

// After "SELECT 1; ;" the rest is blank and passes; after "SELECT 1; -- done" the dash makes it
// count as a second statement.
bool onlyEndOfStatements(std::string_view rest) {
    return rest.find_first_not_of("; \t\r\n") == std::string_view::npos;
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
            // The bound lies just under the 64-bit limit of about 9.223e18; a whole number beyond
            // it, such as 1e19, is bound as a real.
            if (v.isInteger() && std::fabs(v.asNumber()) < 9.2e18)
                return sqlite3_bind_int64(st, index, v.asInteger());
            return sqlite3_bind_double(st, index, v.asNumber());
        case Value::Kind::Text:
            return sqlite3_bind_text(st, index, v.asText().data(), static_cast<int>(v.asText().size()),
                                     SQLITE_TRANSIENT);
        default:
            return SQLITE_MISMATCH;  // tables, callbacks and display objects have no column form
    }
}

Value columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            return Value(static_cast<double>(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT:
            return Value(sqlite3_column_double(st, i));
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            auto* data = static_cast<const char*>(sqlite3_column_blob(st, i));
            // A zero-length blob comes as a null pointer, which std::string must not be given.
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

std::optional<Table> Result::first() const {
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

Value Result::scalar() const {
    if (rows.empty() || rows.front().empty()) return Value();
    Value out;
    bool taken = false;
    // The callback cannot stop the walk, so taken lets the first value win.
    rows.front().forEach([&](const Value&, const Value& v) {
        if (!taken) out = v, taken = true;
    });
    return out;
}

std::shared_ptr<Database> Database::open(const DatabaseParams& params) {
    std::shared_ptr<Database> d(new Database());
    d->path_ = params.path;
    d->inMemory_ = params.path == ":memory:";
    const std::string& who = params.component;
    std::string error;
    bool broken = false;
    if (d->openFile(params.path, params.busyTimeoutMs, error, broken)) return d;

    if (broken) {
        if (auto target = files::moveAside(params.path)) {
            // A journal belongs to the file it came with: it goes aside with it.
            for (const char* sidecar : {"-journal", "-wal", "-shm"})
                if (files::exists(params.path + sidecar))
                    std::rename((params.path + sidecar).c_str(), (*target + sidecar).c_str());
            if (d->openFile(params.path, params.busyTimeoutMs, error, broken)) {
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
    d->inMemory_ = true;
    d->openFile(":memory:", params.busyTimeoutMs, error, broken);
    return d;
}

// On success the connection is open and checked. On failure it is closed again, error holds the
// reason, and broken says whether the content is to blame.
bool Database::openFile(const std::string& path, int busyTimeoutMs, std::string& error, bool& broken) {
    close();
    broken = false;
    int rc = sqlite3_open_v2(path.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        broken = (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
        close();
        return false;
    }
    // Set before the check, whose first read may already meet another process's lock.
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // SQLite reads a file lazily: check it now, while it can still be set aside.
    Result check = execute("PRAGMA quick_check");
    if (!check || check.scalar() != "ok") {
        // A check that ran and found faults means a broken file; one that could not run does so
        // only for these two codes, so a merely locked file is not moved away.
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
}

Database::~Database() {
    close();
}

// The mask cuts an extended code to its primary one, so a UNIQUE violation, 2067, becomes 19, the
// SQLITE_CONSTRAINT that isConstraint() compares with.
Result Database::statementResult(int code) const {
    return failure(code & 0xff, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
}

Result Database::execute(Sql sql, const std::vector<Value>& params) {
    if (!db_) return failure(SQLITE_MISUSE, "the database is not open");
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    std::string_view text = sql.text();
    int rc = sqlite3_prepare_v2(db_, text.data(), static_cast<int>(text.size()), &st, &tail);
    if (rc != SQLITE_OK) return statementResult(rc);
    // Finalizes on every return below. A returned failure is built before this destructor runs, so
    // it still reads the message of the failed call.
    struct Finalize {
        sqlite3_stmt* st;
        ~Finalize() { sqlite3_finalize(st); }
    } finalize{st};
    // Blank text or a lone comment compiles without error but yields no statement.
    if (!st) return failure(SQLITE_MISUSE, "no statement in the text");
    // prepare compiles only the first statement: a second one would silently not run.
    std::string_view rest = tail ? text.substr(static_cast<size_t>(tail - text.data())) : std::string_view();
    if (!onlyEndOfStatements(rest)) return failure(SQLITE_MISUSE, "one statement at a time");

    int expected = sqlite3_bind_parameter_count(st);
    // SQLite takes an unbound parameter as NULL, so a forgotten value would otherwise go
    // unnoticed.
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
        for (int i = 0; i < columns; ++i) row.set(sqlite3_column_name(st, i), columnValue(st, i));
        result.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) return statementResult(rc);
    result.changes = sqlite3_changes64(db_);
    return result;
}

// SQLite refuses BEGIN inside a transaction, so deeper levels use savepoints. They share one name,
// and SQLite picks the latest, which is why the inner one must end first. The Transaction holds a
// plain pointer: the Database has to outlive it.
Database::Transaction Database::transaction() {
    Result begun = depth_ == 0 ? execute("BEGIN") : execute("SAVEPOINT nested");
    if (!begun) return Transaction(nullptr, false);
    ++depth_;
    return Transaction(this, depth_ > 1);
}

// Without clearing the source, the moved-from object would roll back too and lower depth_ twice.
Database::Transaction::Transaction(Transaction&& other) noexcept : db_(other.db_), nested_(other.nested_) {
    other.db_ = nullptr;
}

Result Database::Transaction::commit() {
    if (!db_) return failure(SQLITE_MISUSE, "no transaction to commit");
    Result r = nested_ ? db_->execute("RELEASE nested") : db_->execute("COMMIT");
    // After a failed commit db_ stays set, so the caller can try again, or the destructor rolls
    // back.
    if (r) {
        --db_->depth_;
        db_ = nullptr;
    }
    return r;
}

Database::Transaction::~Transaction() {
    if (!db_) return;
    if (nested_) {
        // ROLLBACK TO undoes the changes but keeps the savepoint open; RELEASE then removes it.
        db_->execute("ROLLBACK TO nested");
        db_->execute("RELEASE nested");
    } else {
        db_->execute("ROLLBACK");
    }
    --db_->depth_;
}

}  // namespace engine::sql
