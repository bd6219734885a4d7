/*
 * Writes tables as JSON into the documents folder and reads them back, on a folder that the
 * fixture makes anew for each test. Passing something other than a table to write throws; the
 * other failures here make the call return false and log a warning, which engine::log::Capture
 * collects for checking. The tests also look at the disk itself, since a failure must neither lose
 * earlier contents nor leave stray files behind.
 */
#include "StoreFixture.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "qvlibrary/core/QVTableToFile.h"

using engine::Table;
using engine::Value;
namespace F = qv::QVTableToFile;

using QVTableToFile = StoreTest;

TEST_F(QVTableToFile, WriteAndReadBack) {
    // The values cover what an encoder can easily get wrong: non-ASCII text, escaped quotes, a
    // fraction, a negative number, both booleans, a list inside a list and an empty table.
    Table t{{"text", "héllo \"quoted\""},
            {"n", 3},
            {"half", 0.5},
            {"neg", -7},
            {"yes", true},
            {"no", false},
            {"list", Table::list({1, "two", Table::list({3})})},
            {"nested", Table{{"a", Table{{"b", "c"}}}}},
            {"empty", Table()}};
    ASSERT_TRUE(F::write(t));
    EXPECT_TRUE(std::filesystem::exists(file("data.txt"))) << "the default name";
    Value back = F::read();
    EXPECT_TRUE(engine::deepEquals(back, t)) << back.describe();

    ASSERT_TRUE(F::write(Table{{"other", 1}}, "other.json"));
    EXPECT_TRUE(engine::deepEquals(F::read("other.json"), Table{{"other", 1}}));
    EXPECT_EQ(F::path("x.json"), file("x.json"));
}

TEST_F(QVTableToFile, ReadOfAMissingFileIsFalseWithTheWarning) {
    engine::log::Capture log;
    Value v = F::read("missing.json");
    // The type is checked as well as the value, because a nil result would not meet the promise of
    // a plain false.
    EXPECT_TRUE(v.isBoolean() && !v.asBoolean());
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_EQ(log.warnings()[0],
              "WARNING : QVTableToFile : read - File " + file("missing.json") + " does not exist.");
    EXPECT_FALSE(std::filesystem::exists(file("missing.json")));
}

TEST_F(QVTableToFile, WriteWithoutATableFails) {
    // The file exists beforehand so that the last check can show that a rejected value is noticed
    // before anything on disk is touched.
    put("data.txt", "{\"old\":1}");
    for (Value notTable : {Value(), Value(5), Value("t")}) {
        try {
            F::write(notTable);
            FAIL() << "no assertion";
        } catch (const engine::QVError& e) {
            EXPECT_STREQ(e.what(), "ERROR : QVTableToFile : write - table to write is nil!");
        }
    }
    EXPECT_EQ(text("data.txt"), "{\"old\":1}");
}

TEST_F(QVTableToFile, BrokenFilesAreMovedAsideAndReadAsFalse) {
    // A cut-off object, an empty file, text that is not JSON, and a valid object followed by more
    // text. The empty file counts as broken, not as missing.
    const char* broken[] = {"{\"a\": 1", "", "not json", "{\"a\":1} trailing"};
    int n = 0;
    for (const char* contents : broken) {
        SCOPED_TRACE(contents);
        ++n;
        put("s.json", contents);
        engine::log::Capture log;
        Value v = F::read("s.json");
        EXPECT_TRUE(v.isBoolean() && !v.asBoolean());
        // The files set aside in earlier rounds are still there, so the number has to move on each
        // time: .corrupt-1 for the first contents, .corrupt-4 for the last. Reusing a number would
        // overwrite contents that were meant to be kept.
        std::string aside = file("s.json") + ".corrupt-" + std::to_string(n);
        EXPECT_EQ(text("s.json.corrupt-" + std::to_string(n)), contents) << "kept, not overwritten";
        EXPECT_FALSE(std::filesystem::exists(file("s.json")));
        ASSERT_EQ(log.warnings().size(), 1u);
        EXPECT_NE(log.warnings()[0].find("WARNING : QVTableToFile : read - File " + file("s.json")),
                  std::string::npos);
        EXPECT_NE(log.warnings()[0].find(aside), std::string::npos) << log.warnings()[0];
    }
}

TEST_F(QVTableToFile, NamesOutsideTheDocumentsFolderAreRefused) {
    // Refused calls need not create the folder, and is_empty at the end would throw if it did not
    // exist.
    std::filesystem::create_directories(docs);
    // Besides empty names, absolute paths and subfolders, two dots in a row are refused even in
    // the middle of a name, as in "a..b".
    for (const char* name : {"", "../escape.json", "..", "sub/x.json", "/tmp/abs.json", "a..b"}) {
        SCOPED_TRACE(name);
        engine::log::Capture log;
        EXPECT_FALSE(F::write(Table{{"a", 1}}, name));
        Value v = F::read(name);
        EXPECT_TRUE(v.isBoolean() && !v.asBoolean());
        ASSERT_EQ(log.warnings().size(), 2u);
        EXPECT_EQ(log.warnings()[0], std::string("WARNING : QVTableToFile : write - file name \"") + name +
                                         "\" refused: it must name a file in the documents folder");
        // Finding the text at position 0 makes this a check of how the line starts. The write
        // warning comes first and the read warning second.
        EXPECT_EQ(log.warnings()[1].rfind("WARNING : QVTableToFile : read - file name", 0), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(root / "escape.json"));
    EXPECT_TRUE(std::filesystem::is_empty(docs));
}

TEST_F(QVTableToFile, AFailedWriteIsReportedOnceAndReturnsFalse) {
    std::filesystem::create_directories(root);
    // A regular file stands where a folder would be needed, so the write fails whatever
    // permissions the user running the test has.
    std::ofstream(root / "file") << "x";
    engine::paths().setDocuments((root / "file" / "sub").string());
    engine::log::Capture log;
    EXPECT_FALSE(F::write(Table{{"a", 1}}, "s.json"));
    ASSERT_EQ(log.warnings().size(), 1u) << "one clear line";
    std::string line = log.warnings()[0];
    EXPECT_EQ(line.rfind("WARNING : QVTableToFile : write - File " + (root / "file/sub/s.json").string() +
                             " could not be written: ",
                         0),
              0u)
        << line;
    // The system's own reason follows the fixed part of the message.
    EXPECT_NE(line.find("Not a directory"), std::string::npos) << line;
    // A store that keeps failing (saved at every change, suspend and exit) says so once a run.
    EXPECT_FALSE(F::write(Table{{"a", 2}}, "s.json"));
    // The capture still covers the first failure, so the total staying at 1 means that both
    // repeats for s.json were silent, although each of them returned false.
    EXPECT_FALSE(F::write(Table{{"a", 3}}, "s.json"));
    EXPECT_EQ(log.warnings().size(), 1u);
    EXPECT_FALSE(F::write(Table{{"a", 3}}, "other.json"));
    EXPECT_EQ(log.warnings().size(), 2u) << "another file is another cause";
}

TEST_F(QVTableToFile, ATableThatCannotBeEncodedLeavesTheOldFile) {
    ASSERT_TRUE(F::write(Table{{"a", 1}}));
    engine::log::Capture log;
    // A function has no JSON form. Encoding must have succeeded before the old file is replaced,
    // otherwise the a = 1 written above would be lost.
    EXPECT_FALSE(F::write(Table{{"fn", Value::function([](const engine::ValueList&) { return Value(); })}}));
    EXPECT_EQ(log.warnings().size(), 1u);
    EXPECT_TRUE(engine::deepEquals(F::read(), Table{{"a", 1}}));
}

TEST_F(QVTableToFile, WritesLeaveNoTemporaryFiles) {
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(F::write(Table{{"i", i}}, "s.json"));
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(docs)) names.push_back(e.path().filename().string());
    // Twenty writes to one name must leave exactly one entry, so a helper file used on the way
    // would have to be gone after every write.
    EXPECT_EQ(names, std::vector<std::string>{"s.json"});
}
