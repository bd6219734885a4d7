#include "game/QVConfig.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "game/Constants.h"
#include "qvlibrary/QVConfigRegistry.h"

namespace game {

using engine::Table;
using engine::Value;

namespace {

Table section(const Table& services, const char* name) {
    return services.get(name).asTable();
}

Table achievement(const char* id, const char* event, double value, const std::string& baseURL, int page) {
    char file[64];
    std::snprintf(file, sizeof file, "plimmets_achievement_%02d.html", page);
    Table conditions;
    conditions.set(event, Table{{"value", value}});
    return Table{{"achievementID", id}, {"facebookURL", baseURL + file}, {"conditions", conditions}};
}

}  // namespace

std::string servicesFile(const std::string& commandLineFile) {
    if (!commandLineFile.empty()) return commandLineFile;
    if (const char* env = std::getenv("PLIMMETS_SERVICES"); env && *env) return env;
    namespace fs = std::filesystem;
    fs::path resources = engine::paths().resources();
    for (const char* name : {"settings/services.json", "settings/services.example.json"}) {
        std::error_code ec;
        if (fs::exists(resources / name, ec)) return (resources / name).string();
    }
    return {};
}

Table loadServices(const std::string& path) {
    if (path.empty()) {
        engine::log::warning("WARNING : QVConfig : loadServices - no services settings file found");
        return Table();
    }
    auto text = engine::files::read(path);
    if (!text) {
        engine::log::warning("WARNING : QVConfig : loadServices - cannot read " + path);
        return Table();
    }
    auto decoded = engine::json::decode(*text);
    // A JSON array decodes to a list; only an object holds named settings.
    if (!decoded.value || !decoded.value->isTable() || decoded.value->asTable().length() > 0) {
        engine::log::warning("WARNING : QVConfig : loadServices - " + path + " is not a JSON object");
        return Table();
    }
    return decoded.value->asTable();
}

Table soundTable() {
    struct Effect {
        const char* key;
        const char* file;
        const char* group;
    };
    // Menu sounds in the general group, the game's in the game group.
    static const Effect effects[] = {
        {kButtonSound1, "button_click.wav", kGeneralSoundGroup},
        {kPageTurnSound, "page_turn.wav", kGeneralSoundGroup},
        {kLevelUpBarSound, "levelup_bar.wav", kGeneralSoundGroup},
        {kLevelUpSound, "levelup.wav", kGeneralSoundGroup},
        {kBadJoinSound, "join_bad.wav", kGameSoundGroup},
        {kGoodJoinSound, "join_good.wav", kGameSoundGroup},
        {kRedPieceSound, "piece_red.wav", kGameSoundGroup},
        {kOrangePieceSound, "piece_orange.wav", kGameSoundGroup},
        {kGreenPieceSound, "piece_green.wav", kGameSoundGroup},
        {kBluePieceSound, "piece_blue.wav", kGameSoundGroup},
        {kPurplePieceSound, "piece_purple.wav", kGameSoundGroup},
        {kWhitePieceSound, "piece_white.wav", kGameSoundGroup},
        {kBlackPieceSound, "piece_black.wav", kGameSoundGroup},
        {kGoldenPieceSound, "piece_gold.wav", kGameSoundGroup},
        {kBrickSound, "brick.wav", kGameSoundGroup},
        {kJokerSound1, "joker_button.wav", kGameSoundGroup},
        {kJokerSound2, "joker_appear.wav", kGameSoundGroup},
        {kPillSound1, "pill_shake.wav", kGameSoundGroup},
        {kPillSound2, "pill_collect.wav", kGameSoundGroup},
        {kTimeUpSound, "time_tick.wav", kGameSoundGroup},
        {kGameOverSound, "game_over.wav", kGameSoundGroup},
        {kGoalCompleteSound, "goal_complete.wav", kGameSoundGroup},
        {kLevelCompleteSound, "level_complete.wav", kGameSoundGroup},
    };
    Table table;
    table.set(kBGMGame, Table{{"file", std::string(soundsResourcesFolder) + "bgm_game.mp3"},
                              {"groups", Table::list({kGeneralSoundGroup})},
                              {"isBackground", true},
                              {"loops", -1},
                              {"fadein", 1000},
                              {"fadeout", 1000}});
    for (const auto& e : effects)
        table.set(e.key, Table{{"file", std::string(soundsResourcesFolder) + e.file},
                               {"groups", Table::list({e.group})}});
    return table;
}

void loadQVConfig(const Table& services) {
    using qv::setQVConfig;
    const std::string appstoreID = services.text("appstoreID");
    const std::string androidBundle = services.text("androidBundle");
    const bool debug = false;

    setQVConfig("configQV", Table{{"debug", debug},
                                  {"appstoreID", appstoreID},
                                  {"androidBundle", androidBundle},
                                  {"libPath", "qvlibrary."},
                                  {"libAssetsFolder", "qvlibrary/QVAssets/"}});

    Table analytics = section(services, "analytics");
    setQVConfig("configQVAnalytics",
                Table{{"iOS", analytics.text("iOS")}, {"android", analytics.text("android")}});

    Table customEvents;
    customEvents.set("show", Table::list({1}));
    customEvents.set("playCount", Table::list({4, 12, 28, 42}));
    setQVConfig(
        "configQVRating",
        Table{{"title", "Rate Plimmets"},
              {"message",
               "If you enjoy playing Plimmets, please support us by taking a minute to rate it. Thanks!"},
              {"rateButton", "Let's do it!"},
              {"rateLaterButton", "Not now"},
              {"androidURL", services.text("androidStoreLink") + "?id=" + androidBundle},
              {"iOSURL", services.text("appStoreWebHost") +
                             "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=" + appstoreID +
                             "&pageNumber=0&sortOrdering=1&type=Purple+Software"},
              {"customEvents", customEvents}});

    Table reg = section(services, "register");
    setQVConfig("configQVRegister", Table{{"iOS", reg.text("iOS")}, {"android", reg.text("android")}});
    setQVConfig("configQVMoreGames", Table{{"url", services.text("moreGamesURL")}});
    setQVConfig("configQVVersion", Table{{"version", 1}, {"fixtures", Table()}});

    Table fb = section(services, "facebook");
    auto share = [&](const char* name, const char* caption, const char* description) {
        return Table{{"name", name},
                     {"caption", caption},
                     {"link", fb.text("link")},
                     {"picture", fb.text("picture")},
                     {"description", description}};
    };
    setQVConfig(
        "configQVFB",
        Table{{"appId", fb.text("appId")},
              // The token is the id, "%7C" and the secret; it lives only in memory and is never logged.
              {"appToken", fb.text("appId") + "%7C" + fb.text("appSecret")},
              {"permissions",
               Table::list({"publish_stream", "user_likes", "friends_likes", "publish_actions"})},
              {"shareInfo",
               share("Plimmets Plus - Puzzle Game", "Free Puzzle Game for iPhone, iPad and Android",
                     "I am playing game called Plimmets! Give it a try too! Available for  FREE on the "
                     "App Store and on Google Play.")},
              {"shareScore",
               share("Plimmets - Puzzle Game", "Free puzzle Game for iPhone, iPad and Android",
                     "I just scored %d on Plimmets, can you beat me to it? Give it a try! Available "
                     "for FREE on the App Store and on Google Play.")}});

    Table push = section(services, "push");
    Table pair = section(push, debug ? "debug" : "release");
    setQVConfig("configQVPush",
                Table{{"appKey", pair.text("appKey")}, {"appSecret", pair.text("appSecret")}});

    Table ads = section(services, "ads");
    Table adsConfig{{"urliOS", ads.text("urliOS")}, {"urlAndroid", ads.text("urlAndroid")}};
    // This game shows no banner; a build that wants one on the home screen says where.
    if (auto home = ads.table("homeBanner")) adsConfig.set("homeBanner", *home);
    setQVConfig("configQVAds", adsConfig);
    // The ad networks' addresses and test ids, by network ("admob", "tapit", ...).
    setQVConfig("configQVAdNetworks", section(services, "adNetworks"));

    Table notification{{"alert", "The Plims need you! Come and play!"}, {"badge", 1}, {"sound", "default"}};
    Table notifications;
    notifications.set("BasicLocalNotification", notification);
    setQVConfig("configQVLocalNotifications", notifications);

    const std::string base = services.text("achievementsBaseURL");
    setQVConfig("configQVAchievementsManager",
                Table::list({
                    achievement("ClassicBronzeMedal", kClassicScoreEvent, 10000, base, 1),
                    achievement("ClassicSilverMedal", kClassicScoreEvent, 25000, base, 2),
                    achievement("ClassicGoldMedal", kClassicScoreEvent, 50000, base, 3),
                    achievement("ClassicPlatinumMedal", kClassicScoreEvent, 100000, base, 4),
                    achievement("LevelsBronzeMedal", kLevelFinishedEvent, 15, base, 5),
                    achievement("LevelsSilverMedal", kLevelFinishedEvent, 30, base, 6),
                    achievement("LevelsGoldMedal", kLevelFinishedEvent, 45, base, 7),
                    achievement("LevelsPlatinumMedal", kLevelFinishedEvent, 64, base, 8),
                    achievement("ComboStar", kComboEvent, 10, base, 9),
                    achievement("ComboSuperStar", kComboEvent, 20, base, 10),
                    achievement("RankFive", kLevelUpEvent, 5, base, 11),
                    achievement("RankTen", kLevelUpEvent, 10, base, 12),
                }));

    setQVConfig("configQVSettingsFile", Table{{"firstPlay", true},
                                              {"playCount", 0},
                                              {"didShowTutorial", false},
                                              {"currentGameMode", kGameModeClassic},
                                              {"currentGameDifficulty", kGameDifficultyMedium}});
    setQVConfig("configQVCredits", Table{{kCreditJoker, 3}});

    Table network = section(services, "gameNetwork");
    setQVConfig("configQVGameNetwork", Table{{"achievements", network.get("achievements").asTable()},
                                             {"leaderboards", network.get("leaderboards").asTable()}});

    setQVConfig("configQVAudio", soundTable());
}

}  // namespace game
