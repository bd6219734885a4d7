#pragma once
// A small SQLite wrapper. Every statement is a text written into the program (Sql only takes a
// string literal), and every piece of data reaches it as a bound parameter, so no data can change
// what a statement does. One statement per call; a text holding a second one is refused.
//
// Opening a file that is not a database (or one that fails SQLite's quick check) moves it aside
// as "<path>.corrupt-<n>", starts a new one and says so in one WARNING line. A file that cannot be
// opened at all (a folder, no permission, locked by another process past the busy timeout) is left
// alone and the run goes on with a database in memory, also with a WARNING: nothing is lost on disk.
//
// Values: nil binds NULL, a boolean 0 or 1, a whole number an integer, another number a real, a
// text a text. Rows come back as tables from column name to value (NULL columns are absent).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    int64_t changes = 0;  // rows inserted, updated or deleted by the statement

    explicit operator bool() const { return ok; }
    // A UNIQUE, PRIMARY KEY, NOT NULL or CHECK rule refused the change.
    bool isConstraint() const;
    // The first row, when there is one.
    std::optional<Table> first() const;
    // The first column of the first row, or nil.
    Value scalar() const;
};

struct DatabaseParams {
    std::string path = {};               // the file; ":memory:" for a database that lives only in memory
    int busyTimeoutMs = 1000;            // how long a statement waits for a lock another process holds
    std::string component = "Database";  // named in the WARNING lines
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

    // Runs one statement with its parameters bound in order (?1, ?2, ... or plain ?).
    Result execute(Sql sql, const std::vector<Value>& params = {});
    Result execute(Sql sql, std::initializer_list<Value> params) {
        return execute(sql, std::vector<Value>(params));
    }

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

  private:
    Database() = default;
    bool openFile(const std::string& path, int busyTimeoutMs, std::string& error, bool& broken);
    void close();
    Result statementResult(int code) const;

    sqlite3* db_ = nullptr;
    std::string path_;
    bool inMemory_ = false;
    std::optional<std::string> movedAside_;
    int depth_ = 0;  // open transactions
};

}  // namespace engine::sql
