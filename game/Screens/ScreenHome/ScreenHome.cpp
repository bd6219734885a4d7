/*
 * Puts up the home screen and ties its behaviour to the scene's life. Registration hands the scene
 * manager a build function, which fills a View with the display objects and the buttons' handlers,
 * and callbacks for entering, leaving and overlays. Those callbacks start the music, show or hide
 * the banner, and pass the back key between home and the swallower. The buttons lead to plain
 * functions that click first, then change scene, open an overlay or call a service.
 */
#include "game/Screens/ScreenHome/ScreenHome.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/native/Alert.h"
#include "engine/native/UrlOpener.h"
#include "engine/native/WebAddress.h"
#include "engine/net/Services.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/Constants.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenHome/MenuDecor.h"
#include "game/Screens/ScreenSupport.h"
#include "game/Screens/Style.h"
#include "game/Startup.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVTransitionImproved.h"
#include "qvlibrary/core/QVUtil.h"
#include "qvlibrary/services/QVAds.h"
#include "qvlibrary/services/QVAnalytics.h"
#include "qvlibrary/services/QVFB.h"
#include "qvlibrary/services/QVGameNetwork.h"

namespace game {

namespace {

constexpr double kOpenFadeMs = 400;

// One visit's state, owned by the view.
struct View : ScreenHome::ViewParts {
    // Holds the scale loops of the border, the logo pieces and the buttons, so that a single
    // cancel in willExit ends them together.
    qv::ImprovedTransitionControls transitions;
    // Connected by takeBackKey and cut by giveBackKey; it must not stay connected behind an
    // overlay, since its handler ends the application.
    engine::Connection backKey;
};

void logEvent(const std::string& event) {
    qv::analytics().logEvent(event);
}

// Where the build shows the ad banner while home is in front; this game's own settings show none.
std::optional<engine::Table> homeBanner() {
    // Empty both when there is no ads configuration and when that has no homeBanner table.
    // Entering and leaving ask this same question, so a banner is hidden under the same condition
    // that showed it.
    auto ads = qv::qvConfig(qv::QVAds::kConfigName);
    return ads ? ads->table("homeBanner") : std::nullopt;
}

void play() {
    MenuDecor::playClick();
    engine::sceneManager().gotoScene(lobbyScreenModule, {.effect = "crossFade", .time = kOpenFadeMs});
}

// The overlay opens on top of home instead of replacing it, so the back key changes hands through
// overlayOpened and overlayClosed here, not through willExit and entered.
void options() {
    MenuDecor::playClick();
    logEvent("ScreenSettings");
    engine::sceneManager().showOverlay(settingsScreenModule,
                                       {.effect = "crossFade", .time = kOpenFadeMs, .isModal = true});
}

void credits() {
    MenuDecor::playClick();
    logEvent("ScreenShop");
    engine::sceneManager().showOverlay(creditsScreenModule,
                                       {.effect = "crossFade", .time = kOpenFadeMs, .isModal = true});
}

void moreGames() {
    MenuDecor::playClick();
    logEvent("moreGames");
    const std::string page = ScreenHome::gamesPageAddress();
    auto address = engine::net::serviceAddress("QVMoreGames", page);
    if (address && engine::native::openURL(*address)) return;
    // No games page in this build (or nothing to open it with): the player is told, as when the
    // page cannot load.
    engine::native::showAlert(
        {.title = "Error", .message = "The games page is not available.", .buttons = {"Ok"}});
}

void share() {
    MenuDecor::playClick();
    logEvent("facebook");
    auto fb = qv::qvConfig(qv::QVFB::kConfigName);
    // Without a configuration, or without a shareInfo table in it, the call still goes out,
    // carrying nullopt in place of the details.
    qv::QVFB::postToWall(fb ? fb->table("shareInfo") : std::nullopt);
}

void leaderboard() {
    MenuDecor::playClick();
    logEvent("gameCenter");
    qv::QVGameNetwork::showLeaderboard();
}

// The exit event first, so that every store saves, then the run loop ends.
void leaveApplication() {
    engine::runtime().exit();
}

// The home screen takes the back key while it is in front; everywhere else the swallower has it.
void takeBackKey(View& v) {
    v.backKey = onBackKeyRelease(leaveApplication);
    removeCaptureBackKey();
}

// Undoes takeBackKey. Home's handler is cut before the swallower returns, so a back key pressed
// over the settings overlay cannot end the application.
void giveBackKey(View& v) {
    v.backKey.disconnect();
    installCaptureBackKey();
}

void buildLogo(View& v, engine::Group& view) {
    auto logo = engine::Group::create();
    logo->x = qv::centerX();
    logo->y = qv::screenTop() + 80;
    view.insert(logo);
    v.logo = logo;

    struct Piece {
        const char* frame;
        double x, y;
    };
    // Offsets are from the logo group's centre, which sits 80 below the screen top: logo_letter2
    // lands 81 left of the screen's centre and 70 below the top. The backing comes first so that
    // the letters are inserted over it.
    static constexpr Piece pieces[] = {{"logo_back", 0, 0},        {"logo_letter2", -81, -10},
                                       {"logo_letter1", -120, 17}, {"logo_letter4", 3, 6},
                                       {"logo_letter3", -40, 7},   {"logo_letter6", 90, 8},
                                       {"logo_letter5", 51, 6},    {"logo_letter7", 121, 2}};
    for (const auto& p : pieces) {
        auto image = qv::imageFromImageSheet(Style::generalSheet(), Style::generalSheetInfo(), p.frame);
        // A frame that yields no image is skipped, and the rest of the logo is still built.
        if (!image) continue;
        image->x = p.x;
        image->y = p.y;
        logo->insert(image);
        // The loop is on each piece, not on the group, so the letters swell in place and their
        // spacing stays the same.
        scaleLoop(v.transitions, image, 1000, 1, 1.05);
    }
}

// The visit's state is made first because the pieces and button handlers below need it. Insertion
// order matters too: the background goes in before the border, logo and buttons, which would
// otherwise end up beneath it.
void build(engine::Group& view) {
    auto v = newVisit<View>(view);

    v->background = MenuDecor::addBackground(view);
    v->border = MenuDecor::addCornerBorder(view, v->transitions);
    buildLogo(*v, view);

    // Makes one button from a frame stem: "play" gives bt_play_notpressed and bt_play_pressed. The
    // values a and b are the ends of its scale loop. The handler copies fn, because this parameter
    // is gone by the time the player taps.
    auto button = [&](const char* id, const char* frame, double x, double y, double a, double b,
                      void (*fn)()) {
        auto bt = Style::addButton(view, {.id = id,
                                          .defaultImage = std::string("bt_") + frame + "_notpressed",
                                          .overImage = std::string("bt_") + frame + "_pressed",
                                          .onRelease = withVisit(v, [fn](View&) { fn(); }),
                                          .x = x,
                                          .y = y});
        scaleLoop(v->transitions, bt, 1000, a, b);
        return bt;
    };
    // Buttons placed from the centre keep their distance to one another on any screen size, while
    // those placed from an edge follow that edge. With the centre at 160, 240, play sits at 150,
    // 211 and settings at 219, 282.
    const double cx = qv::centerX(), cy = qv::centerY();
    v->credits = button("btCredits", "credits", cx, qv::screenBottom() - 17, 1, 1.05, credits);
    v->moreGames = button("btMoreGames", "moregames", cx, cy + 142, 1, 1.05, moreGames);
    v->settings = button("btSettings", "options", cx + 59, cy + 42, 0.95, 1, options);
    v->play = button("btPlay", "play", cx - 10, cy - 29, 0.95, 1, play);
    v->gameCenter = button("btGameCenter", "gamecenter", qv::screenLeft() + 36, qv::screenBottom() - 78, 1,
                           1.05, leaderboard);
    v->facebook =
        button("btFacebook", "facebook2", qv::screenRight() - 36, qv::screenBottom() - 78, 1, 1.05, share);
}

}  // namespace

// Gives the configured page address with from=plimmets added to its query, the address unchanged
// if it already has a "from" key, or an empty string if none is configured.
std::string ScreenHome::gamesPageAddress() {
    const std::string page = qv::qvConfig("configQVMoreGames").value_or(engine::Table()).text("url");
    if (page.empty()) return page;
    // The page tells who sent the player by the query key "from".
    auto parts = engine::native::splitAddress(page);
    // Looks only at the start of each parameter, so "xfrom=1" does not count. For "a=1&from=x" the
    // first pass ends at 3 and the second starts at 4, where it matches. The bound lets at equal
    // the size, which compare accepts; a larger position would throw.
    for (size_t at = 0; parts.hasQuery && at <= parts.query.size();) {
        const size_t end = std::min(parts.query.find('&', at), parts.query.size());
        if (parts.query.compare(at, 5, "from=") == 0) return page;
        at = end + 1;
    }
    // The separator is added only after existing text: "a=1" becomes "a=1&from=plimmets", while an
    // empty query becomes "from=plimmets".
    parts.query += std::string(parts.query.empty() ? "" : "&") + "from=plimmets";
    parts.hasQuery = true;
    return engine::native::joinAddress(parts);
}

// The pointer does not own the visit, so use it at once and do not keep it after the home view is
// gone.
const ScreenHome::ViewParts* ScreenHome::parts() {
    return visitOf<View>(homeScreenModule).get();
}

void registerScreenHome() {
    registerScreen(homeScreenModule,
                   {.created = build,
                    .entered =
                        [](engine::Group& view) {
                            // Back from the game modes the music is still playing: asking again would fail.
                            auto& audio = qv::QVAudio::shared();
                            if (audio.channelsOf(kBGMGame).empty()) audio.playSound(kBGMGame, 0.3);
                            if (auto v = view.owned<View>()) takeBackKey(*v);
                            if (auto banner = homeBanner()) {
                                // The position is set before the banner is shown, so it appears in
                                // its place; y falls back to 430 when the table has none.
                                qv::QVAds::setPosition(banner->number("x"), banner->number("y", 430));
                                qv::QVAds::show();
                            }
                        },
                    .willExit =
                        [](engine::Group& view) {
                            if (auto v = view.owned<View>()) {
                                v->transitions.cancelAllTransitions();
                                giveBackKey(*v);
                            }
                            // Stands outside the check for the visit's state, so the banner is
                            // hidden even if the view holds none.
                            if (homeBanner()) qv::QVAds::hide();
                        },
                    .overlayOpened = onVisit<View>(giveBackKey),
                    .overlayClosed = onVisit<View>(takeBackKey)},
                   [] { qv::QVAudio::shared().loadSoundGroup(kGeneralSoundGroup); });
}

}  // namespace game
