/*
 * Follows the settings store from its first start through saves, restarts and damaged files.
 * Defaults from the configuration are merged under the stored values when the shared store is
 * first used, so the configuration has to be set before that. Writes stay in memory until a save,
 * which comes from an explicit call, from a write that asks for it, or from the runtime suspending
 * or exiting. Tables read from the store are live, so changing one changes the store.
 */
#include "StoreFixture.h"

#include "engine/core/Log.h"

using engine::Table;
using engine::Value;
using qv::QVSettings;

using QVSettingsFile = StoreTest;

namespace {
// Builds new tables at each call, so a test can alter its copy and still compare with the
// untouched defaults.
Table defaults() {
    return Table{
        {"kQVBgmEnabled", true}, {"playCount", 0}, {"QVGameLevelsManager", Table{{"currentLevel", 1}}}};
}
}  // namespace

TEST_F(QVSettingsFile, FirstStartWritesExactlyTheDefaults) {
    qv::setQVConfig("configQVSettingsFile", defaults());
    engine::log::Capture log;
    // The call alone is enough: first use loads, merges and saves.
    QVSettings();
    EXPECT_TRUE(engine::deepEquals(json("QVSettingsFile.json"), defaults()))
        << text("QVSettingsFile.json").value_or("");
    // A missing file is worth one warning and no more, even though it is normal on a first start.
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_EQ(log.warnings()[0],
              "WARNING : QVTableToFile : read - File " + file("QVSettingsFile.json") + " does not exist.");
}

TEST_F(QVSettingsFile, StoredValuesWinOverDefaultsAndNewDefaultsArrive) {
    qv::setQVConfig("configQVSettingsFile", defaults());
    QVSettings().write("kQVBgmEnabled", false);
    // Changes the nested table in place, with no write() for it. The saving write below stores the
    // whole content, so this change and the one before it reach the file too.
    QVSettings().read("QVGameLevelsManager").asTable().set("currentLevel", 5);
    QVSettings().write("playCount", 3, true);

    // A later version adds defaults, a nested one among them.
    restart();
    Table later = defaults();
    later.set("kQVSfxEnabled", true);
    // A new key inside a table that is already stored, so a merge of top-level keys alone would
    // miss it.
    later.get("QVGameLevelsManager").asTable().set("locks", Table::list({false}));
    qv::setQVConfig("configQVSettingsFile", later);

    EXPECT_EQ(QVSettings().read("kQVBgmEnabled"), Value(false));
    EXPECT_EQ(QVSettings().read("playCount"), Value(3));
    EXPECT_EQ(QVSettings().read("kQVSfxEnabled"), Value(true));
    // The merge goes into nested tables: the stored level 5 wins over the default 1, and "locks"
    // is added beside it.
    EXPECT_TRUE(engine::deepEquals(QVSettings().read("QVGameLevelsManager"),
                                   Table{{"currentLevel", 5}, {"locks", Table::list({false})}}));
    EXPECT_TRUE(engine::deepEquals(json("QVSettingsFile.json"), QVSettings().get()))
        << "init saved the merge";
}

TEST_F(QVSettingsFile, WithoutConfigurationItWarnsAndSavesNothing) {
    engine::log::Capture log;
    QVSettings();
    EXPECT_TRUE(log.contains("WARNING : QVSettingsFile : init - configQVSettingsFile not found!"));
    // With no defaults to merge, starting up leaves the disk untouched until something asks for a
    // save.
    EXPECT_FALSE(std::filesystem::exists(file("QVSettingsFile.json")));
    QVSettings().write("a", 1);
    EXPECT_TRUE(QVSettings().save());
    EXPECT_TRUE(engine::deepEquals(json("QVSettingsFile.json"), Table{{"a", 1}}));
}

TEST_F(QVSettingsFile, UnsavedWritesReachTheFileOnSuspendAndExitOnly) {
    qv::setQVConfig("configQVSettingsFile", defaults());
    QVSettings().write("playCount", 1);
    // The file holds 0 because the first use saved the defaults; the 1 exists only in memory so
    // far.
    EXPECT_EQ(json("QVSettingsFile.json").asTable().get("playCount"), Value(0)) << "not saved yet";
    engine::runtime().suspend();
    EXPECT_EQ(json("QVSettingsFile.json").asTable().get("playCount"), Value(1));
    // Resumes first, so that the exit is tested from a running state and the value 2 can only come
    // from that second event.
    engine::runtime().resume();
    QVSettings().write("playCount", 2);
    engine::runtime().exit();
    EXPECT_EQ(json("QVSettingsFile.json").asTable().get("playCount"), Value(2));

    // A crash before any save leaves the file as it was.
    restart();
    QVSettings().write("playCount", 99);
    // Restarting without suspend or exit stands for the crash: the 99 was never saved, so the 2
    // from the earlier exit is read.
    restart();
    EXPECT_EQ(QVSettings().read("playCount"), Value(2));
}

TEST_F(QVSettingsFile, FollowsARuntimeThatWasReplaced) {
    qv::setQVConfig("configQVSettingsFile", defaults());
    QVSettings();
    // The store had attached itself to the runtime that is replaced here. Unless it attaches to
    // the new one on its next use, the exit below would save nothing.
    engine::Runtime::reset();
    QVSettings().write("playCount", 4);
    engine::runtime().exit();
    EXPECT_EQ(json("QVSettingsFile.json").asTable().get("playCount"), Value(4));
}

TEST_F(QVSettingsFile, ValuesAreLive) {
    qv::setQVConfig("configQVSettingsFile", defaults());
    Table record = QVSettings().read("QVGameLevelsManager").asTable();
    record.set("currentLevel", 9);
    EXPECT_EQ(QVSettings().get().get("QVGameLevelsManager").asTable().get("currentLevel"), Value(9));
    // Repeated calls give the same table, not equal copies.
    EXPECT_EQ(QVSettings().get(), QVSettings().get());
    QVSettings().save();
    EXPECT_EQ(json("QVSettingsFile.json").asTable().get("QVGameLevelsManager").asTable().get("currentLevel"),
              Value(9));
    // The game's configuration is not changed through the store.
    EXPECT_EQ(qv::qvConfig("configQVSettingsFile")->get("QVGameLevelsManager").asTable().get("currentLevel"),
              Value(1));
}

TEST_F(QVSettingsFile, WriteOfNilRemovesAndSaveNowWritesAtOnce) {
    qv::setQVConfig("configQVSettingsFile", defaults());
    // Nil deletes the key instead of storing an empty value, and the third argument saves in the
    // same call.
    EXPECT_TRUE(QVSettings().write("playCount", Value(), true));
    EXPECT_FALSE(json("QVSettingsFile.json").asTable().has("playCount"));
    EXPECT_EQ(QVSettings().read("playCount"), Value());
    // A key that was never written reads the same as a removed one.
    EXPECT_EQ(QVSettings().read("never"), Value());
}

TEST_F(QVSettingsFile, BrokenOrForeignFilesAreKeptAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* contents;
        const char* warning;
    } cases[] = {
        {"{\"kQVBgmEnabled\": fal", "is not valid JSON"},
        {"42", "does not hold a JSON object"},
        {"\"text\"", "does not hold a JSON object"},
        {"null", "does not hold a JSON object"},
    };
    // The documents folder lasts through all cases, so the numbers of the files set aside go up
    // from 1 to 4 and no earlier one is overwritten.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents);
        // The bad file has to be in place before the store is first used, because only loading
        // looks at it.
        restart();
        put("QVSettingsFile.json", c.contents);
        qv::setQVConfig("configQVSettingsFile", defaults());
        engine::log::Capture log;
        EXPECT_TRUE(engine::deepEquals(QVSettings().get(), defaults()));
        EXPECT_TRUE(log.contains(c.warning));
        // The content is kept byte for byte under the new name, while the store writes a good file
        // under the old one.
        EXPECT_EQ(text("QVSettingsFile.json.corrupt-" + std::to_string(++n)), c.contents);
        EXPECT_TRUE(engine::deepEquals(json("QVSettingsFile.json"), defaults()));
    }
}

TEST_F(QVSettingsFile, AnUnwritableDocumentsFolderFailsWithOneWarning) {
    std::filesystem::create_directories(root);
    // A regular file stands where a folder would be needed, so "sub" cannot be created below it
    // and every save must fail.
    std::ofstream(root / "file") << "x";
    engine::paths().setDocuments((root / "file" / "sub").string());
    qv::QVSettingsFile store;
    store.write("a", 1);
    // Capturing starts after the store has been built and written to, so the one warning counted
    // is the one from saving.
    engine::log::Capture log;
    EXPECT_FALSE(store.save());
    ASSERT_EQ(log.warnings().size(), 1u);
    EXPECT_NE(log.warnings()[0].find("QVSettingsFile.json could not be written"), std::string::npos);
    // The result tells that the save failed, not that the value was refused.
    EXPECT_FALSE(store.write("b", 2, true));
    EXPECT_EQ(store.read("a"), Value(1)) << "the store goes on in memory";
}

TEST_F(QVSettingsFile, PrivateStoresStayOffTheLifecycleUntilAsked) {
    qv::QVSettingsFile store("private.json");
    store.write("a", 1);
    EXPECT_FALSE(store.savesOnLifecycle());
    // A store built directly has no tie to the runtime, so a suspend passes it by.
    engine::runtime().suspend();
    EXPECT_FALSE(std::filesystem::exists(file("private.json")));
    store.installLifecycleSave();
    // The runtime is still suspended from above, so it resumes first to make the next suspend a
    // new event.
    engine::runtime().resume();
    engine::runtime().suspend();
    EXPECT_TRUE(engine::deepEquals(json("private.json"), Table{{"a", 1}}));
}
