/*
 * Loads the configuration tables from the example services settings and compares them with those
 * settings, then checks the sound table against files on disk and feeds the settings loader input
 * it cannot use. The tables sit in one registry for the whole process: a load fills it, lookups by
 * name read it, and a later load changes what they find. The first test therefore clears the
 * registry at both ends and depends on the order of its three loads. The other two tests call
 * their functions directly and look nothing up there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/net/Services.h"
#include "engine/storage/Files.h"
#include "game/QVConfig.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "tests/support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

Table exampleServices() {
    return game::loadServices(std::string(PLIMMETS_SOURCE_DIR) + "/settings/services.example.json");
}

}  // namespace

TEST(QVConfig, DefinesEveryTableFromTheServicesSettings) {
    qv::clearQVConfigs();
    Table services = exampleServices();
    // A failed load gives an empty table, not an error. Stopping here matters because many checks
    // below compare a configured text with a text from the settings, and two missing texts would
    // compare equal.
    ASSERT_FALSE(services.empty());
    game::loadQVConfig(services);
    for (const char* name :
         {"configQV", "configQVAnalytics", "configQVRating", "configQVRegister", "configQVMoreGames",
          "configQVVersion", "configQVFB", "configQVPush", "configQVAds", "configQVLocalNotifications",
          "configQVAchievementsManager", "configQVSettingsFile", "configQVCredits", "configQVGameNetwork",
          "configQVAudio", "configQVAdNetworks"})
        EXPECT_TRUE(qv::qvConfig(name)) << name;

    Table qvc = *qv::qvConfig("configQV");
    EXPECT_EQ(qvc.get("debug"), Value(false));
    EXPECT_EQ(qvc.get("libPath"), Value("qvlibrary."));
    // With debug off the release pair of push credentials is in force.
    Table push = *qv::qvConfig("configQVPush");
    EXPECT_EQ(push.text("appKey"), services.get("push").asTable().get("release").asTable().text("appKey"));
    Table fb = *qv::qvConfig("configQVFB");
    Table fbServices = services.get("facebook").asTable();
    // The %7C is a vertical bar already escaped for use in a URL, so an id of 12 and a secret of
    // ab must give 12%7Cab.
    EXPECT_EQ(fb.text("appToken"), fbServices.text("appId") + "%7C" + fbServices.text("appSecret"));
    Table rating = *qv::qvConfig("configQVRating");
    EXPECT_EQ(rating.text("iOSURL"),
              services.text("appStoreWebHost") + "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=" +
                  services.text("appstoreID") + "&pageNumber=0&sortOrdering=1&type=Purple+Software");
    EXPECT_EQ(rating.get("customEvents").asTable().get("playCount").asTable().length(), 4);
    Table achievements = *qv::qvConfig("configQVAchievementsManager");
    // Lists count from 1, so get(7) below needs at least seven entries.
    ASSERT_GE(achievements.length(), 7);
    Table seventh = achievements.get(7).asTable();
    EXPECT_EQ(seventh.text("achievementID"), "LevelsGoldMedal");
    // The page number is the entry's place in the list in two digits: entry 7 has page 07.
    EXPECT_EQ(seventh.text("facebookURL"),
              services.text("achievementsBaseURL") + "plimmets_achievement_07.html");
    EXPECT_EQ(seventh.get("conditions").asTable().get("LevelFinishedEvent").asTable().get("value"),
              Value(45));
    // Only the type is checked, so the number of jokers can be changed without touching this test.
    EXPECT_TRUE(qv::qvConfig("configQVCredits")->get("kCreditJoker").isNumber());
    EXPECT_EQ(fb.text("graphURL"), fbServices.text("graphURL"));

    // Names and points are the game's own; the ids on the networks come from the settings.
    Table network = *qv::qvConfig("configQVGameNetwork");
    Table networkServices = services.get("gameNetwork").asTable();
    Table bronze = network.get("achievements").asTable().get("ClassicBronzeMedal").asTable();
    EXPECT_EQ(bronze.text("name"), "Classic Bronze Medal");
    EXPECT_EQ(bronze.get("points"), Value(10));
    EXPECT_EQ(bronze.text("openfeintID"), networkServices.get("achievements")
                                              .asTable()
                                              .get("ClassicBronzeMedal")
                                              .asTable()
                                              .text("openfeintID"));
    // One side is a list and counted with length(), the other is keyed by name and counted with
    // size(). An achievement added to just one of them fails here; the names themselves are not
    // compared.
    EXPECT_EQ(network.get("achievements").asTable().size(), static_cast<size_t>(achievements.length()));
    for (const char* board : {"kLeaderboardClassicNormalHighScores", "kLeaderboardClassicHardHighScores"})
        EXPECT_FALSE(network.get("leaderboards").asTable().get(board).asTable().text("name").empty())
            << board;
    EXPECT_EQ(network.get("openfeint").asTable().text("productKey"),
              networkServices.get("openfeint").asTable().text("productKey"));
    // Without settings the boards are still there, without ids: posting to them is no misuse.
    game::loadQVConfig(Table());
    Table bare = qv::qvConfig("configQVGameNetwork")->get("leaderboards").asTable();
    // Checked before the ids, because a board that is absent would also read as an empty id.
    EXPECT_EQ(bare.size(), 2u);
    EXPECT_TRUE(bare.get("kLeaderboardClassicHardHighScores").asTable().text("openfeintID").empty());
    // The first load did put this entry in, so its absence also shows that a new load leaves
    // nothing of the old table behind.
    EXPECT_FALSE(qv::qvConfig("configQVGameNetwork")->has("openfeint"));

    // The committed settings switch every ad network off, and put no banner on the home screen.
    game::loadQVConfig(services);
    // The load with an empty table replaced the earlier configuration, so the settings had to be
    // loaded again before this lookup.
    Table networks = *qv::qvConfig("configQVAdNetworks");
    EXPECT_EQ(networks.size(), 5u);
    networks.forEach([](const Value& name, const Value& settings) {
        settings.asTable().forEach([&](const Value& key, const Value& value) {
            if (value.asText().rfind("http", 0) == 0) {
                EXPECT_TRUE(engine::net::isPlaceholderAddress(value.asText()))
                    << name.asText() << "." << key.asText();
            }
        });
    });
    EXPECT_FALSE(qv::qvConfig("configQVAds")->has("homeBanner"));
    qv::clearQVConfigs();
}

TEST(QVConfig, EverySoundOfTheAudioTableIsAGeneratedFile) {
    Table sounds = game::soundTable();
    EXPECT_EQ(sounds.size(), 24u);
    Table music = sounds.get(game::kBGMGame).asTable();
    EXPECT_EQ(music.text("file"), "assets/Sounds/bgm_game.mp3");
    EXPECT_EQ(music.get("loops"), Value(-1));
    EXPECT_EQ(music.get("isBackground"), Value(true));
    // The generator's table names the same files.
    auto generated =
        json::decode(*files::read(std::string(PLIMMETS_SOURCE_DIR) + "/tools/assetgen/sounds.json"));
    ASSERT_TRUE(generated.value);
    // Sets, because neither the order nor the keys matter here, and two sounds that share a file
    // should count as one.
    std::set<std::string> generatedFiles, configuredFiles;
    generated.value->asTable().forEach(
        [&](const Value&, const Value& f) { generatedFiles.insert(f.asText()); });
    sounds.forEach([&](const Value& key, const Value& entry) {
        std::string file = entry.asTable().text("file");
        // The sound table holds paths such as assets/Sounds/bgm_game.mp3 and the generator's table
        // bare file names, so the 14 characters of the folder are cut off before comparing.
        configuredFiles.insert(file.substr(std::string("assets/Sounds/").size()));
        // Sounds are looked for under the build folder, not in the source tree.
        EXPECT_TRUE(fs::exists(fs::path(PLIMMETS_BINARY_DIR) / file)) << key.asText() << ": " << file;
    });
    // Equality works both ways: a configured sound that the generator does not make fails, and so
    // does a generated file that no sound uses.
    EXPECT_EQ(configuredFiles, generatedFiles);
}

TEST(QVConfig, ServicesFileProblemsGiveOneWarningAndNoSettings) {
    testsupport::TempDir tmp("plimmets-services");
    ASSERT_TRUE(tmp);
    const fs::path dir = tmp.path();
    // Cut off after the colon, so it does not parse. The list in the next file is valid JSON but
    // has no named settings.
    std::ofstream(dir / "bad.json") << "{\"appId\": ";
    std::ofstream(dir / "list.json") << "[1, 2]";
    for (std::string path : {(dir / "missing.json").string(), (dir / "bad.json").string(),
                             (dir / "list.json").string(), std::string()}) {
        // A new capture for each path, so the count of one belongs to that path alone: a silent
        // failure and a repeated warning both fail.
        log::Capture capture;
        EXPECT_TRUE(game::loadServices(path).empty()) << path;
        EXPECT_EQ(capture.warnings().size(), 1u) << path;
    }
    // A path that is given comes back unchanged, though no such file was made here.
    EXPECT_EQ(game::servicesFile("given.json"), "given.json");
}
