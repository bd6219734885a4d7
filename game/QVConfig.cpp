/*
 * Translates one services settings table into the named tables that the library's components find
 * in its configuration registry. Constants compiled in here, such as achievement rules, texts and
 * sound files, are joined with the ids, keys and addresses from the settings. Control runs from
 * servicesFile, which picks the path, through loadServices to loadQVConfig, which has to finish
 * before the components load because some of them use their configuration at that moment. The
 * helpers keep no changing state: they build Table values, and loadQVConfig registers them.
 */
#include "game/QVConfig.h"

#include <cstdio>

#include "game/Constants.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/services/QVServicesSettings.h"

namespace game {

using engine::Table;
using engine::Value;

namespace {

Table section(const Table& services, const char* name) {
    return services.get(name).asTable();
}

// The game's achievements: what is not secret (the event that earns each, its name and points)
// lives here; their ids on the networks and the pages' address come from the services settings.
struct Achievement {
    // The id is a join key: achievementEntries writes it as achievementID, while gameNetworkConfig
    // uses it both to find the network ids in the settings and to key its result. Renaming one
    // here means renaming it in the settings file too.
    const char* id;
    const char* event;
    // The number stored under the event in the achievement's condition. Within one event the
    // values rise from row to row, for example 10000, 25000, 50000 and 100000 for the classic
    // score.
    double value;
    const char* name;
    double points;
};
// Row order matters, because achievementEntries numbers the web pages by position:
// ClassicBronzeMedal is page 01 and RankTen is page 12. Inserting or moving a row shifts the page
// numbers of the rows after it, so a new achievement belongs at the end.
const Achievement kAchievements[] = {
    {"ClassicBronzeMedal", kClassicScoreEvent, 10000, "Classic Bronze Medal", 10},
    {"ClassicSilverMedal", kClassicScoreEvent, 25000, "Classic Silver Medal", 20},
    {"ClassicGoldMedal", kClassicScoreEvent, 50000, "Classic Gold Medal", 30},
    {"ClassicPlatinumMedal", kClassicScoreEvent, 100000, "Classic Platinum Medal", 50},
    {"LevelsBronzeMedal", kLevelFinishedEvent, 15, "Levels Bronze Medal", 10},
    {"LevelsSilverMedal", kLevelFinishedEvent, 30, "Levels Silver Medal", 20},
    {"LevelsGoldMedal", kLevelFinishedEvent, 45, "Levels Gold Medal", 30},
    {"LevelsPlatinumMedal", kLevelFinishedEvent, 64, "Levels Platinum Medal", 50},
    {"ComboStar", kComboEvent, 10, "Combo Star", 15},
    {"ComboSuperStar", kComboEvent, 20, "Combo Superstar", 30},
    {"RankFive", kLevelUpEvent, 5, "Rank Five", 15},
    {"RankTen", kLevelUpEvent, 10, "Rank Ten", 30},
};

// The id names the board both in the settings' "leaderboards" section and in the finished
// configuration, so the two must match exactly.
struct Leaderboard {
    const char* id;
    const char* name;
};
const Leaderboard kLeaderboards[] = {
    {kLeaderboardClassicNormalHighScores, "CLASSIC NORMAL"},
    {kLeaderboardClassicHardHighScores, "CLASSIC HARD"},
};

// Each achievement becomes one list entry with a single condition keyed by its event. ComboStar,
// the ninth row, gets the page plimmets_achievement_09.html and the condition kComboEvent with
// value 10. The base address and file name are joined without a separator, so the address in the
// settings has to end with its own slash. The page name takes 28 characters at two digits, well
// within the 64-byte buffer.
Table achievementEntries(const std::string& baseURL) {
    Table list;
    int page = 0;
    for (const auto& a : kAchievements) {
        char file[64];
        std::snprintf(file, sizeof file, "plimmets_achievement_%02d.html", ++page);
        Table conditions;
        conditions.set(a.event, Table{{"value", a.value}});
        list.append(
            Table{{"achievementID", a.id}, {"facebookURL", baseURL + file}, {"conditions", conditions}});
    }
    return list;
}

// The committed record with the ids on the networks that the services settings give for it.
Table withNetworkIDs(Table record, const Table& ids) {
    // An id is added only when its text is not empty, so a record without one lacks the key
    // altogether instead of carrying an empty string. The record came in by value, so the caller's
    // table variable is not reassigned.
    for (const char* key : {"gamecenterID", "openfeintID"})
        if (!ids.text(key).empty()) record.set(key, ids.text(key));
    return record;
}

// Joins the compiled-in names and points with the network ids from the settings, matching them by
// id. ComboStar, for example, becomes a record with name "Combo Star" and points 15, plus
// whichever of the two network ids the settings supply.
Table gameNetworkConfig(const Table& network) {
    Table achievements, leaderboards;
    const Table achievementIDs = network.get("achievements").asTable();
    for (const auto& a : kAchievements)
        achievements.set(a.id, withNetworkIDs(Table{{"name", a.name}, {"points", a.points}},
                                              achievementIDs.get(a.id).asTable()));
    const Table boardIDs = network.get("leaderboards").asTable();
    for (const auto& b : kLeaderboards)
        leaderboards.set(b.id, withNetworkIDs(Table{{"name", b.name}}, boardIDs.get(b.id).asTable()));
    Table config{{"achievements", achievements}, {"leaderboards", leaderboards}};
    // The "openfeint" entry exists only when the settings have such a table. Its four fields are
    // copied by name, so a further field in the settings stays out of the configuration until it
    // is added here.
    if (auto openfeint = network.table("openfeint"))
        config.set("openfeint", Table{{"productKey", openfeint->text("productKey")},
                                      {"secret", openfeint->text("secret")},
                                      {"displayName", openfeint->text("displayName")},
                                      {"appId", openfeint->text("appId")}});
    return config;
}

}  // namespace

std::string servicesFile(const std::string& commandLineFile) {
    return qv::findServicesSettings(
        {.commandLineFile = commandLineFile,
         .candidates = {"settings/services.json", "settings/services.example.json"}});
}

Table loadServices(const std::string& path) {
    return qv::loadServicesSettings(path, "QVConfig");
}

// The table is keyed by the sound constants from the header, so two rows sharing a key would leave
// just one entry. Every file name is appended straight to soundsResourcesFolder.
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
    // The background music is set apart from the effects list because it alone carries the
    // background, loop and fade fields. It sits in the general group although it plays under the
    // game's key.
    table.set(kBGMGame, Table{{"file", std::string(soundsResourcesFolder) + "bgm_game.mp3"},
                              {"groups", Table::list({kGeneralSoundGroup})},
                              {"isBackground", true},
                              {"loops", -1},
                              {"fadein", 1000},
                              {"fadeout", 1000}});
    // An effect gets just its file and a list holding one group: kBrickSound, for instance, maps
    // to brick.wav in kGameSoundGroup.
    for (const auto& e : effects)
        table.set(e.key, Table{{"file", std::string(soundsResourcesFolder) + e.file},
                               {"groups", Table::list({e.group})}});
    return table;
}

void loadQVConfig(const Table& services) {
    using qv::setQVConfig;
    const std::string appstoreID = services.text("appstoreID");
    const std::string androidBundle = services.text("androidBundle");
    // This one switch feeds two places: the "debug" field of configQV and the choice between the
    // debug and release push keys further down. Changing it therefore also changes which push
    // credentials have to be present in the settings.
    const bool debug = false;

    setQVConfig("configQV", Table{{"debug", debug},
                                  {"appstoreID", appstoreID},
                                  {"androidBundle", androidBundle},
                                  {"libPath", "qvlibrary."},
                                  {"libAssetsFolder", "qvlibrary/QVAssets/"},
                                  // the maker's short-link address, the base of links made from pushes
                                  {"shortLinkBaseURL", services.text("shortLinkBaseURL")}});

    // Both platforms' keys are registered side by side; the choice between them is left to the
    // component. The "register" section below works the same way.
    Table analytics = section(services, "analytics");
    setQVConfig("configQVAnalytics",
                Table{{"iOS", analytics.text("iOS")}, {"android", analytics.text("android")}});

    // Each custom event maps to a list, even when it holds a single number as "show" does, so keep
    // the list form when changing one.
    Table customEvents;
    customEvents.set("show", Table::list({1}));
    customEvents.set("playCount", Table::list({4, 12, 28, 42}));
    // The store addresses are assembled by plain joining. androidStoreLink must come without a
    // query, since "?id=" is added to it, and appStoreWebHost without a trailing slash, since the
    // path that follows begins with one.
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
    setQVConfig("configQVMoreGames", Table{{"url", services.text("moreGamesURL")},
                                           {"closeLink", services.text("moreGamesCloseLink")},
                                           {"appStoreURL", services.text("appStoreWebHost")}});
    setQVConfig("configQVInternet", Table{{"url", services.text("internetProbeURL")}});
    setQVConfig("configQVVersion", Table{{"version", 1}, {"fixtures", Table()}});

    Table fb = section(services, "facebook");
    // Both share records take their link and picture from the same settings, so only the texts
    // differ. The lambda refers to the local fb table and is used only within this function.
    auto share = [&](const char* name, const char* caption, const char* description) {
        return Table{{"name", name},
                     {"caption", caption},
                     {"link", fb.text("link")},
                     {"picture", fb.text("picture")},
                     {"description", description}};
    };
    // "%7C" is the percent-encoded form of "|", so the token is already prepared for a URL;
    // encoding it again would turn the percent sign into "%25" and spoil it. The "%d" in the
    // shareScore text is stored as it stands, as a place for the score.
    setQVConfig(
        "configQVFB",
        Table{{"appId", fb.text("appId")},
              // The token is the id, "%7C" and the secret; it lives only in memory and is never logged.
              {"appToken", fb.text("appId") + "%7C" + fb.text("appSecret")},
              {"graphURL", fb.text("graphURL")},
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
    // With debug false this picks the "release" pair. Only the key and secret depend on the
    // switch; apiBaseURL is read from the enclosing push section and serves both.
    Table pair = section(push, debug ? "debug" : "release");
    setQVConfig("configQVPush", Table{{"appKey", pair.text("appKey")},
                                      {"appSecret", pair.text("appSecret")},
                                      {"apiBaseURL", push.text("apiBaseURL")}});

    Table ads = section(services, "ads");
    Table adsConfig{{"urliOS", ads.text("urliOS")}, {"urlAndroid", ads.text("urlAndroid")}};
    // This game shows no banner; a build that wants one on the home screen says where.
    if (auto home = ads.table("homeBanner")) adsConfig.set("homeBanner", *home);
    setQVConfig("configQVAds", adsConfig);
    // The ad networks' addresses and test ids, by network ("admob", "tapit", ...).
    setQVConfig("configQVAdNetworks", section(services, "adNetworks"));

    Table notification{{"alert", "The Plims need you! Come and play!"}, {"badge", 1}, {"sound", "default"}};
    Table notifications;
    // The notification is stored under its name, so code that wants the reminder has to use the
    // same kBasicLocalNotification constant.
    notifications.set(kBasicLocalNotification, notification);
    setQVConfig("configQVLocalNotifications", notifications);

    setQVConfig("configQVAchievementsManager", achievementEntries(services.text("achievementsBaseURL")));

    // These are the defaults that the settings store merges with its own file when it loads, so
    // they describe a player who has not started yet: first play, no games counted, tutorial not
    // shown.
    setQVConfig("configQVSettingsFile", Table{{"firstPlay", true},
                                              {"playCount", 0},
                                              {"didShowTutorial", false},
                                              {"currentGameMode", kGameModeClassic},
                                              {"currentGameDifficulty", kGameDifficultyMedium}});
    setQVConfig("configQVCredits", Table{{kCreditJoker, 3}});

    setQVConfig("configQVGameNetwork", gameNetworkConfig(section(services, "gameNetwork")));

    setQVConfig("configQVAudio", soundTable());
}

}  // namespace game
