// The SQLite wrapper on real files in a fresh folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/Files.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/TempFolder.h"

using namespace engine;
using namespace engine::sql;
using testsupport::TempFolder;

namespace {

// Runs the SQLite wrapper on real files, with a temporary folder for each database. Tests about
// lasting data drop their handle and open the path again, so that what they compare was read back
// from the file. Tests about locks open a second connection to the same path, which plays another
// program and holds a transaction while the first one works. Broken or unwritable files are
// prepared before the open under test, and the captured log shows what the wrapper said about
// them. The component name given here is the one the expected log lines carry.
std::shared_ptr<Database> openAt(const std::string& path, int busyMs = 1000) {
    return Database::open({.path = path, .busyTimeoutMs = busyMs, .component = "QVDB"});
}

TEST(Database, BoundValuesRoundTripUnchanged) {
    TempFolder folder("database");
    auto db = openAt(folder / "data.db");
    // The value column has no declared type, so SQLite converts nothing on the way in. In a TEXT
    // column 0.25 would come back as a string.
    ASSERT_TRUE(db->execute("CREATE TABLE t (name TEXT PRIMARY KEY, value)"));
    // Spliced into a statement, this text would end its literal and drop the table. It serves as
    // key and as value, so the lookup by name has to bind it too.
    const std::string hostile = "it's \"quoted\"'); DROP TABLE t; --";
    // The "nul" text needs its explicit length 3, or it would stop at "a". For "whole", the
    // literal rounds to 9007199254740992 as a double, and minus 1 gives 9007199254740991, the
    // largest value up to which every whole number is exact.
    const std::vector<std::pair<std::string, Value>> values = {
        {hostile, Value(hostile)},
        {"nul", Value(std::string("a\0b", 3))},
        {"unicode", Value("Plimmets \xC3\xA9\xE2\x98\x85")},
        {"whole", Value(9007199254740993.0 - 1)},
        {"real", Value(0.25)},
        {"true", Value(true)},
        {"nil", Value()},
    };
    for (const auto& [name, value] : values)
        ASSERT_TRUE(db->execute("INSERT INTO t VALUES (?, ?)", {name, value}));

    // The first handle must be gone before the path is opened again, so that the values come from
    // the file and not from a connection's cache.
    db.reset();
    db = openAt(folder / "data.db");
    for (const auto& [name, value] : values) {
        Result r = db->execute("SELECT value FROM t WHERE name = ?1", {name});
        ASSERT_TRUE(r) << r.error;
        ASSERT_EQ(r.rows.size(), 1u) << name;
        // SQLite has no boolean type: true is stored as the integer 1 and comes back as a number.
        Value expected = value.isBoolean() ? Value(1) : value;
        EXPECT_EQ(r.scalar(), expected) << name;
    }
    // Seven rows also show that the DROP TABLE inside the hostile text did not run.
    EXPECT_EQ(db->execute("SELECT count(*) AS n FROM t").scalar(), Value(static_cast<int>(values.size())));
}

TEST(Database, RefusesStatementsThatWouldNotRunAsWritten) {
    TempFolder folder("database");
    auto db = openAt(folder / "data.db");
    ASSERT_TRUE(db->execute("CREATE TABLE t (name TEXT PRIMARY KEY, value TEXT)"));
    ASSERT_TRUE(db->execute("INSERT INTO t VALUES ('a', '1')"));

    // The text is refused as a whole. Had its first half run, 'b' would be in the table and the
    // count below would be 2.
    Result two = db->execute("INSERT INTO t VALUES ('b', '2'); DELETE FROM t");
    EXPECT_FALSE(two);
    EXPECT_EQ(two.error, "one statement at a time");
    // SQLite itself would read an unbound parameter as NULL and insert the row; the wrapper makes
    // it an error.
    EXPECT_FALSE(db->execute("INSERT INTO t VALUES (?, ?)", {"c"})) << "a missing parameter";
    EXPECT_FALSE(db->execute("INSERT INTO t VALUES (?, ?)", {"c", Table()})) << "a table has no column form";
    EXPECT_FALSE(db->execute("SELECT nonsense FROM nowhere"));

    Result duplicate = db->execute("INSERT INTO t VALUES (?, ?)", {"a", "again"});
    EXPECT_FALSE(duplicate);
    // A duplicate key can be told from other failures, so a caller can react to it without reading
    // the error text.
    EXPECT_TRUE(duplicate.isConstraint());
    // Nothing of the refused statements ran.
    EXPECT_EQ(db->execute("SELECT count(*) FROM t").scalar(), Value(1));
    EXPECT_EQ(db->execute("SELECT value FROM t WHERE name = 'a'").scalar(), Value("1"));
    EXPECT_EQ(db->execute("UPDATE t SET value = ? WHERE name = ?", {"2", "a"}).changes, 1);
    // An UPDATE that matches no row reports 0 changes, which tells a caller that the key was not
    // there.
    EXPECT_EQ(db->execute("UPDATE t SET value = ? WHERE name = ?", {"2", "zz"}).changes, 0);
}

TEST(Database, TransactionsKeepOnlyWhatWasCommitted) {
    TempFolder folder("database");
    auto db = openAt(folder / "data.db");
    ASSERT_TRUE(db->execute("CREATE TABLE t (n INT)"));
    {
        // The transaction lives as long as this object: leaving the scope without commit() rolls
        // it back. Here 1 is committed by the outer one, 2 is undone with its inner one, 3 is
        // committed through both and 4 is dropped, so rows 1 and 3 remain.
        auto outer = db->transaction();
        ASSERT_TRUE(outer.active());
        db->execute("INSERT INTO t VALUES (1)");
        {
            auto inner = db->transaction();
            db->execute("INSERT INTO t VALUES (2)");
        }  // rolled back alone
        {
            auto inner = db->transaction();
            db->execute("INSERT INTO t VALUES (3)");
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_TRUE(outer.commit());
    }
    {
        // The object needs a name. An unnamed temporary would end on this line, and the insert
        // would then run outside any transaction.
        auto dropped = db->transaction();
        db->execute("INSERT INTO t VALUES (4)");
    }
    db.reset();
    db = openAt(folder / "data.db");
    Result r = db->execute("SELECT n FROM t ORDER BY n");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].get("n"), Value(1));
    EXPECT_EQ(r.rows[1].get("n"), Value(3));
    EXPECT_TRUE(db->transaction().commit()) << "no transaction was left open";
}

// Opening for both reading and writing keeps the existing content, so just the first 28 bytes are
// replaced. They cover the 16-byte signature by which SQLite knows its files, while the rest of
// the database stays in place.
void smashHeader(const std::string& path) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0);
    f << "not the sqlite header at all";
}

TEST(Database, FileThatIsNotADatabaseIsMovedAsideAndANewOneMade) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
    };
    std::vector<Case> cases = {
        {"text",
         [](const std::string& p) { files::writeAtomic(p, "these are not the bytes of a database\n"); }},
        {"JSON", [](const std::string& p) { files::writeAtomic(p, std::string(4096, '{')); }},
        {"a smashed header",
         [](const std::string& p) {
             auto db = openAt(p);
             db->execute("CREATE TABLE t (n INT)");
             db->execute("INSERT INTO t VALUES (7)");
             // The connection has to be closed before the bytes are overwritten, so that it cannot
             // write to the file afterwards.
             db.reset();
             smashHeader(p);
         }},
    };
    for (const auto& c : cases) {
        TempFolder folder("database");
        std::string path = folder / "data.db";
        c.spoil(path);
        // Read after the spoiling, to compare later with the file that was moved aside byte for
        // byte.
        auto broken = files::read(path);
        // SQLite looks for a rollback journal under the database's own path with "-journal" added,
        // so this one would be taken as belonging to whatever file stands there next.
        files::writeAtomic(path + "-journal", "a journal of the broken file");

        log::Capture log;
        auto db = openAt(path);
        EXPECT_FALSE(db->inMemory()) << c.what;
        ASSERT_TRUE(db->movedAside()) << c.what;
        EXPECT_EQ(*db->movedAside(), path + ".corrupt-1");
        // Comparing the whole list checks the wording and also that nothing else was warned about.
        EXPECT_EQ(log.warnings(), std::vector<std::string>{"WARNING : QVDB : open - File " + path +
                                                           " is not a database; moved it aside as " + path +
                                                           ".corrupt-1 and started a new one"})
            << c.what;
        EXPECT_EQ(files::read(path + ".corrupt-1"), broken) << "kept as it was: " << c.what;
        // A journal of the old file must never be played into the new one.
        EXPECT_FALSE(files::exists(path + "-journal"));

        ASSERT_TRUE(db->execute("CREATE TABLE s (v TEXT)"));
        ASSERT_TRUE(db->execute("INSERT INTO s VALUES (?)", {"fresh"}));
        db.reset();
        // Clearing the log drops the warning of the first open, so the check below speaks of the
        // second open alone.
        log.clear();
        db = openAt(path);
        EXPECT_TRUE(log.warnings().empty()) << "the new file is a database: " << c.what;
        EXPECT_EQ(db->execute("SELECT v FROM s").scalar(), Value("fresh"));
    }
}

TEST(Database, FileThatCannotBeOpenedIsLeftAloneAndTheRunGoesOnInMemory) {
    TempFolder folder("database");
    std::string path = folder / "data.db";
    // A folder at this path makes the open fail without any sign of a corrupt file, which is the
    // difference from the test above: nothing may be moved aside.
    ASSERT_TRUE(files::makeFolders(path));  // a folder where the file should be
    log::Capture log;
    auto db = openAt(path);
    EXPECT_TRUE(db->inMemory());
    EXPECT_FALSE(db->movedAside());
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("WARNING : QVDB : open - cannot use " + path), std::string::npos);
    EXPECT_TRUE(db->execute("CREATE TABLE t (n INT)"));
    EXPECT_TRUE(db->execute("INSERT INTO t VALUES (1)"));
    EXPECT_FALSE(files::exists(path + ".corrupt-1"));
}

TEST(Database, WaitsForAnotherWriterOnlyAsLongAsItsBusyTimeout) {
    TempFolder folder("database");
    std::string path = folder / "data.db";
    auto other = openAt(path);
    ASSERT_TRUE(other->execute("CREATE TABLE t (n INT)"));
    // Opened before the lock is taken, so the wait measured below belongs to the insert and not to
    // the open.
    auto db = openAt(path, 150);
    // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would take it at the first
    // write.
    ASSERT_TRUE(other->execute("BEGIN IMMEDIATE"));  // another writer holds the lock

    auto started = std::chrono::steady_clock::now();
    Result blocked = db->execute("INSERT INTO t VALUES (1)");
    double waitedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    EXPECT_FALSE(blocked);
    // The timeout is 150 ms. The bounds are loose on both sides, so coarse sleeping or a slow
    // machine does not fail the test, yet a wait of zero or one without end does.
    EXPECT_GE(waitedMs, 100);
    EXPECT_LT(waitedMs, 2000);

    ASSERT_TRUE(other->execute("COMMIT"));
    // The same statement on the same connection now succeeds, so a busy failure leaves the
    // connection usable.
    EXPECT_TRUE(db->execute("INSERT INTO t VALUES (1)"));
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Values come in the order of the rows, so a caller that compares lists needs an ORDER BY in its
// query.
std::vector<Value> column(const Result& r, const char* name) {
    std::vector<Value> out;
    for (const auto& row : r.rows) out.push_back(row.get(name));
    return out;
}

// Another connection holds the file in an exclusive transaction: no statement waits past its short
// busy timeout, changes wait in order and reach the file once the lock is gone, and the lock is
// said once.
TEST(Database, ChangesThatMeetTheLockWaitAndAreWrittenInOrderOnceItIsGone) {
    TempFolder folder("database");
    const std::string path = folder / "data.db";
    auto other = openAt(path);
    ASSERT_TRUE(other->execute("CREATE TABLE t (n INT PRIMARY KEY, v TEXT)"));
    // An exclusive transaction shuts readers out as well, which is why even the SELECT below comes
    // back busy. The next test uses BEGIN IMMEDIATE, where reads go on.
    ASSERT_TRUE(other->execute("BEGIN EXCLUSIVE"));

    log::Capture log;
    int waiting = 0;
    auto started = std::chrono::steady_clock::now();
    auto db = Database::open(
        {.path = path, .busyTimeoutMs = 3, .component = "QVDB", .onWritesWaiting = [&] { ++waiting; }});
    EXPECT_FALSE(db->inMemory()) << "a locked file is in use, not broken: it stays the run's database";
    Result first = db->write("INSERT INTO t VALUES (1, 'one')");
    // A change that had to be put off still counts as a success; the deferred flag is what tells
    // that it is not on the file yet.
    EXPECT_TRUE(first);
    EXPECT_TRUE(first.deferred);
    EXPECT_TRUE(
        db->write({{"INSERT INTO t VALUES (2, 'two')"}, {"UPDATE t SET v = ?1 WHERE n = 1", {"uno"}}}));
    // This change depends on the order: 'one' becomes 'uno' in the batch and then 'uno!'. Written
    // before the batch, its mark would be lost and the row would end as 'uno'.
    EXPECT_TRUE(db->write("UPDATE t SET v = v || '!' WHERE n = 1").deferred);
    Result read = db->execute("SELECT n FROM t");
    EXPECT_FALSE(read);
    EXPECT_TRUE(read.isBusy());
    EXPECT_TRUE(read.reported);
    EXPECT_FALSE(db->flushPending());
    EXPECT_LT(msSince(started), 200) << "nothing waited for the lock";
    // A batch counts by its statements: one insert, two in the batch and one update make 4.
    EXPECT_EQ(db->pendingWrites(), 4u);
    EXPECT_EQ(waiting, 1) << "the owner hears once that changes wait";
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_EQ(log.warnings()[0], "WARNING : QVDB : open - " + path +
                                     " is locked by another program: changes wait until it is free, and "
                                     "reads find only what this run knows");

    ASSERT_TRUE(other->execute("COMMIT"));
    // A read first writes what waits, so it sees this run's own changes.
    Result after = db->execute("SELECT n, v FROM t ORDER BY n");
    ASSERT_TRUE(after) << after.error;
    EXPECT_EQ(column(after, "v"), (std::vector<Value>{Value("uno!"), Value("two")}));
    EXPECT_EQ(db->pendingWrites(), 0u);
    EXPECT_TRUE(log.contains("QVDB : write - " + path + " is free again: 4 waiting changes written"));
    // Still the one warning from the open: the message that the file is free again is logged, but
    // not as a warning.
    EXPECT_EQ(log.warnings().size(), 1u);
    // Asked through the other connection, which sees what is on the file and nothing that db might
    // hold in memory.
    EXPECT_EQ(other->execute("SELECT v FROM t WHERE n = 1").scalar(), Value("uno!")) << "on the file";
}

// A writer that lets readers in: reads go on, changes wait behind each other, and a later change is
// never written before an earlier one that waits.
TEST(Database, ALaterChangeNeverOvertakesOneThatWaits) {
    TempFolder folder("database");
    const std::string path = folder / "data.db";
    auto db = Database::open({.path = path, .busyTimeoutMs = 3});
    auto other = openAt(path);
    ASSERT_TRUE(db->execute("CREATE TABLE t (n INT)"));
    ASSERT_TRUE(other->execute("BEGIN IMMEDIATE"));
    EXPECT_TRUE(db->write("INSERT INTO t VALUES (1)").deferred);
    // The waiting insert is still locked out at this point, and that must not make the read fail.
    EXPECT_TRUE(db->execute("SELECT count(*) FROM t")) << "reads are not locked out";
    ASSERT_TRUE(other->execute("COMMIT"));
    // The lock is gone, but the first change still waits: the second goes after it.
    EXPECT_EQ(db->pendingWrites(), 1u);
    // This write first brings the waiting insert to the file, so the row goes from 1 to 10. Had it
    // gone ahead, it would have met an empty table and the row would have stayed 1.
    EXPECT_TRUE(db->write("UPDATE t SET n = n * 10"));
    EXPECT_EQ(db->pendingWrites(), 0u);
    EXPECT_EQ(db->execute("SELECT n FROM t").scalar(), Value(10));
}

// A file that can be read but not written: the run goes on with a copy in memory, so that it reads
// back what it changed; the file stays as it was, and it is said once.
TEST(Database, AFileThatCannotBeWrittenIsUsedFromACopyInMemory) {
    // File modes do not hold back a privileged user such as root, so without this the chmod below
    // could have no effect and the files would stay writable.
    testsupport::ObeyFilePermissions asAPlayer;
    ASSERT_TRUE(asAPlayer.holds());
    // Either the file itself is read-only, or it is writable in a closed folder, where SQLite
    // cannot create the journal it needs beside it.
    for (const bool folderClosed : {false, true}) {
        TempFolder folder("database");
        const std::string path = folder / "data.db";
        {
            auto db = openAt(path);
            ASSERT_TRUE(db->execute("CREATE TABLE t (n INT)"));
            ASSERT_TRUE(db->execute("INSERT INTO t VALUES (1)"));
        }
        const auto before = files::read(path);
        ::chmod(folderClosed ? folder.path().c_str() : path.c_str(), folderClosed ? 0555 : 0444);

        log::Capture log;
        auto db = openAt(path);
        for (int i = 2; i <= 4; ++i) EXPECT_TRUE(db->write("INSERT INTO t VALUES (?1)", {i})) << folderClosed;
        // The 1 comes from the file's copy; 2, 3 and 4 were added in memory. Deleting 2 and
        // raising 4 by 10 leaves 1, 3 and 14.
        EXPECT_TRUE(db->write({{"DELETE FROM t WHERE n = 2"}, {"UPDATE t SET n = n + 10 WHERE n = 4"}}));
        EXPECT_TRUE(db->inMemory());
        Result r = db->execute("SELECT n FROM t ORDER BY n");
        EXPECT_EQ(column(r, "n"), (std::vector<Value>{Value(1), Value(3), Value(14)})) << folderClosed;
        ASSERT_EQ(log.warnings().size(), 1u) << folderClosed;
        EXPECT_NE(log.warnings()[0].find(path + " cannot be written ("), std::string::npos)
            << log.warnings()[0];
        EXPECT_NE(log.warnings()[0].find("this run keeps its changes in memory only"), std::string::npos);
        // Closed before the comparison, so that anything written while closing would show up as a
        // difference.
        db.reset();
        EXPECT_EQ(files::read(path), before) << "the file is left alone";
        ::chmod(folder.path().c_str(), 0700);
    }
}

}  // namespace
