/*
 * Turns one services table into the named configuration tables that the library's components look
 * up. Ids, addresses and keys are read from the services settings, while texts, sounds and
 * starting values are written here. loadQVConfig() has to run before QV::load(), whose steps start
 * the components that these tables configure. The sound and notification keys come from the
 * header's constants, so that other code can refer to the same entries.
 */
#include "qvlibrary/QVTemplates/QVConfig.h"

#include "qvlibrary/QVTemplates/Constants.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/services/QVServicesSettings.h"

namespace qvtemplate {

using engine::Table;

namespace {

// Takes a nested table by name. It serves one level deeper too: the push section holds its key
// pairs as tables of their own.
Table section(const Table& services, const char* name) {
    return services.get(name).asTable();
}

// Makes the entry of a short sound, with its one group wrapped in a list. For example,
// sound("page_turn.wav", kGeneralSoundGroup) gives the file "assets/Sounds/page_turn.wav" and the
// groups {"generalSoundGroup"}. The folder constant ends in a slash, which this joining relies on.
Table sound(const char* file, const char* group) {
    return Table{{"file", std::string(soundsResourcesFolder) + file}, {"groups", Table::list({group})}};
}

}  // namespace

std::string servicesFile(const std::string& commandLineFile) {
    return qv::findServicesSettings(
        {.commandLineFile = commandLineFile, .candidates = {"settings/template-services.example.json"}});
}

// Readers find a table by the name given here, as StoreFile::init() does with qvConfig(), so a
// renamed table is no longer found by its reader.
void loadQVConfig(const Table& services) {
    using qv::setQVConfig;
    const std::string appstoreID = services.text("appstoreID");
    const std::string androidBundle = services.text("androidBundle");
    // Decides more than the field in configQV: it also selects the push key pair further down.
    const bool debug = false;

    setQVConfig("configQV", Table{{"debug", debug},
                                  {"appstoreID", appstoreID},
                                  {"androidBundle", androidBundle},
                                  {"libPath", "qvlibrary."},
                                  {"libAssetsFolder", "qvlibrary/QVAssets/"},
                                  {"shortLinkBaseURL", services.text("shortLinkBaseURL")}});

    Table analytics = section(services, "analytics");
    // The keys of both platforms go in; no choice between them is made here.
    setQVConfig("configQVAnalytics",
                Table{{"iOS", analytics.text("iOS")}, {"android", analytics.text("android")}});

    // An older form of the rating prompt's table, which the prompt does not read; the form further
    // down replaces it.
    setQVConfig("configQVRating", Table{{"title", "Rate Super Game"},
                                        {"message", "Enjoying Super Game? Please take a minute to rate it!"},
                                        {"buttons", Table::list({"Not now", "Let's do it!"})},
                                        {"buttonOkIndex", 2}});

    Table reg = section(services, "register");
    setQVConfig("configQVRegister", Table{{"iOS", reg.text("iOS")}, {"android", reg.text("android")}});
    setQVConfig("configQVMoreGames", Table{{"url", services.text("moreGamesURL")},
                                           {"closeLink", services.text("moreGamesCloseLink")},
                                           {"appStoreURL", services.text("appStoreWebHost")}});
    setQVConfig("configQVVersion", Table{{"version", 1}, {"fixtures", Table()}});

    Table fb = section(services, "facebook");
    // The two share tables differ only in their description, so the rest is filled in once, from
    // the facebook section. The %d in the score text is passed on as it stands.
    auto share = [&](const char* description) {
        return Table{{"name", "Super Game"},
                     {"caption", "Free Game for iPhone, iPad and Android"},
                     {"link", fb.text("link")},
                     {"picture", fb.text("picture")},
                     {"description", description}};
    };
    // `permission` (singular) is not read by the social-network client: its own four apply.
    setQVConfig("configQVFB",
                Table{{"appId", fb.text("appId")},
                      {"graphURL", fb.text("graphURL")},
                      {"permission", Table::list({"publish_stream", "user_likes", "friends_likes"})},
                      {"shareInfo", share("I am playing Super Game! Give it a try too!")},
                      {"shareScore", share("I just scored %d on Super Game, can you beat me to it?")}});

    Table push = section(services, "push");
    // With debug false this is the push section's "release" table. The base address is read from
    // the push section itself, so it is the same for both pairs.
    Table pair = section(push, debug ? "debug" : "release");
    setQVConfig("configQVPush", Table{{"appKey", pair.text("appKey")},
                                      {"appSecret", pair.text("appSecret")},
                                      {"apiBaseURL", push.text("apiBaseURL")}});

    Table ads = section(services, "ads");
    setQVConfig("configQVAds", Table{{"urliOS", ads.text("urliOS")}, {"urlAndroid", ads.text("urlAndroid")}});
    // The ad networks' addresses and test ids, by network ("admob", "tapit", ...).
    setQVConfig("configQVAdNetworks", section(services, "adNetworks"));

    Table notifications;
    // Startup passes this same constant to rescheduleAtLaunch(), so the entry must stay under it
    // for the weekly reminder.
    notifications.set(
        kBasicLocalNotification,
        Table{{"alert", "Super Game misses you! Come back and play!"}, {"badge", 1}, {"sound", "default"}});
    setQVConfig("configQVLocalNotifications", notifications);

    Table customEvents;
    customEvents.set("show", Table::list({1}));
    // The store addresses are made by plain joining: a link "L" and a bundle "a.b" give
    // "L?id=a.b". The Android link in the services settings must therefore bring no query of its
    // own.
    setQVConfig("configQVRating",
                Table{{"title", "Rate Super Game"},
                      {"message", "Enjoying Super Game? Please take a minute to rate it!"},
                      {"rateButton", "Let's do it!"},
                      {"rateLaterButton", "Not now"},
                      {"androidURL", services.text("androidStoreLink") + "?id=" + androidBundle},
                      {"iOSURL", services.text("appStoreWebHost") +
                                     "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=" + appstoreID +
                                     "&pageNumber=0&sortOrdering=1&type=Purple+Software"},
                      {"customEvents", customEvents}});

    // Starting values for the settings store, which inserts such defaults into the table it has
    // read from its file.
    setQVConfig("configQVSettingsFile", Table{{"firstPlay", true}, {"totalPlay", 0}, {"bestScore", 0}});

    Table network = section(services, "gameNetwork");
    // The leaderboards are passed on whole, under whatever keys the services settings give them.
    setQVConfig(
        "configQVGameNetwork",
        Table{{"leaderboards", network.get("leaderboards").asTable()},
              {"openfeint", Table{{"productKey", ""}, {"secret", ""}, {"displayName", ""}, {"appId", ""}}}});
    setQVConfig("configQVCredits", Table());

    Table audio;
    // The music carries playback fields that sound() does not fill in, so its entry is written out
    // in full.
    audio.set(kBGMGame, Table{{"file", std::string(soundsResourcesFolder) + "bgm_game.mp3"},
                              {"groups", Table::list({kGeneralSoundGroup})},
                              {"isBackground", true},
                              {"loops", -1},
                              {"fadein", 1000},
                              {"fadeout", 1000}});
    audio.set(kButtonSound1, sound("button_click.wav", kGeneralSoundGroup));
    audio.set(kButtonSound2, sound("page_turn.wav", kGeneralSoundGroup));
    audio.set(kEffectSound1, sound("effect_1.wav", kGameSoundGroup));
    // Held in a variable because it needs one field more than sound() gives.
    Table fading = sound("effect_2.wav", kGameSoundGroup);
    fading.set("fadeout", 500);
    audio.set(kEffectSound2, fading);
    // Defined after the last set(), so that the registered table holds all five sounds.
    setQVConfig("configQVAudio", audio);
}

}  // namespace qvtemplate
