/*
 * Picks one banner in steps and later lays it over the stage as a modal layer. init() clears the
 * choice and fetches the info file; its answer leads to choose(), which reuses a recent image from
 * the temporary folder or downloads it, and useImage() or useDefault() records the choice.
 * Everything shares one static State, whose choosing token ties the requests to the latest init().
 * showFullAd() needs a recorded choice, and removeShown() undoes what it set up, whether called
 * from close(), from reset() or before another showing.
 */
#include "qvlibrary/services/QVFullAd.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/native/UrlOpener.h"
#include "engine/net/Http.h"
#include "engine/net/Services.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVDevices.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVTransition.h"
#include "qvlibrary/services/QVAnalytics.h"
#include "qvlibrary/services/QVFullAdInfo.h"
#include "qvlibrary/ui/QVScreenBlocker.h"

namespace qv::QVFullAd {

namespace {

using engine::Table;

constexpr size_t kMaxInfoBytes = 256 * 1024;
constexpr size_t kMaxImageBytes = 4 * 1024 * 1024;

struct Shown {
    Parts parts;
    ScreenLayer layer;
    engine::Connection closeTouch, bannerTouch, backKey;
    engine::TransitionRef slide;
};

struct State {
    std::shared_ptr<char> choosing;  // owns the requests of the current init
    std::optional<Choice> chosen;
    engine::TexturePtr picture;  // a downloaded banner's image, read when it was chosen
    std::unique_ptr<Shown> shown;
};

State& state() {
    static State s;
    return s;
}

std::string temporaryFile(const std::string& name) {
    return engine::paths().temporary() + "/" + name;
}

// The configured banner of this platform, when one is usable.
void useDefault() {
    // Only a missing androidDefault record falls back to iosDefault; one that is present with an
    // empty img ends in the warning. The choice then stays as init() left it, empty.
    auto config = qvConfig(kConfigName);
    std::optional<Table> record;
    if (config && platform().android) record = config->table("androidDefault");
    if (config && !record) record = config->table("iosDefault");
    if (!record || record->text("img").empty()) {
        engine::log::warning("WARNING : QVFullAd : init - no default banner configured: no banner to show");
        return;
    }
    // bannerImage() prefers a picture over the img name, so a leftover one would hide the default.
    state().picture.reset();
    state().chosen = Choice{.img = record->text("img"), .url = record->text("url"), .isDefault = true};
}

void useDefault(const char* warning) {
    engine::log::warning(warning);
    useDefault();
}

// Seconds since the file was last written; nothing when it does not exist.
std::optional<int64_t> ageSeconds(const std::string& path) {
    struct stat st {};
    // A folder or other non-regular file of that name counts as absent, which sends choose() to
    // the download.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return engine::wallClock().nowSeconds() - int64_t(st.st_mtime);
}

// The image file as the banner's picture; false (the file removed, so the next choice downloads
// it again) when it is not an image.
bool useImage(const std::string& path, const std::string& url) {
    auto picture = engine::TextureData::fromFile(path);
    if (!picture) {
        std::remove(path.c_str());
        return false;
    }
    // The decoded picture is kept, so showing the banner does not depend on the file still being
    // there.
    state().picture = std::move(picture);
    state().chosen = Choice{.img = path, .url = url, .isDefault = false};
    return true;
}

void downloadImage(const QVFullAdInfo::Banner& banner, const std::string& path) {
    engine::net::Request request{.url = banner.img, .downloadPath = path, .maxBytes = kMaxImageBytes};
    // The handler holds copies of path and url, because banner belongs to a local of choose() that
    // is gone once that function returns.
    engine::net::http().send(
        std::move(request),
        [path, url = banner.url](const engine::net::Response& r) {
            if (r.isError() || !useImage(path, url))
                useDefault("WARNING: Fullbanner Img Download failed, using default");
        },
        engine::WeakOwner(state().choosing));
}

void choose(const std::string& infoFile) {
    auto text = engine::files::read(infoFile);
    const std::string appId = qvConfig("configQV").value_or(Table()).text("androidBundle");
    auto reading = QVFullAdInfo::read(text.value_or(""), appId);
    if (!reading.readable) return useDefault("WARNING: Fullbanner Info unreadable, using default");
    // Both counts cover banners met before the chosen one, so these lines can appear although a
    // banner is found.
    if (reading.refusedKeys > 0)
        engine::log::warning(
            "WARNING : QVFullAd : init - a banner key that is not a plain name (letters, digits, '-' and "
            "'_') was refused");
    if (reading.malformed > 0)
        engine::log::warning("WARNING : QVFullAd : init - a banner without an img or url was passed over");
    if (!reading.banner) return useDefault("WARNING: No fullbanner for this app, using default");

    const auto& banner = *reading.banner;
    const std::string path = temporaryFile(banner.key + ".jpg");
    auto age = ageSeconds(path);
    // useImage() runs last, only for a file that exists, has no purge request and is at most an
    // hour old: at 3600 seconds it is reused, at 3601 downloaded again. When the file turns out
    // not to be an image, the false result leads to the download too.
    if (!age || banner.purge || *age > kImageLifetimeSeconds || !useImage(path, banner.url))
        downloadImage(banner, path);
}

void removeShown() {
    // Moving the record out first leaves state().shown null, so a nested or repeated call returns
    // at the check below.
    auto shown = std::move(state().shown);
    if (!shown) return;
    shown->closeTouch.disconnect();
    shown->bannerTouch.disconnect();
    shown->backKey.disconnect();
    QVTransition::cancel(shown->slide);
    if (shown->parts.banner) shown->parts.banner->removeSelf();
    shown->layer.remove();
}

std::shared_ptr<engine::Image> bannerImage() {
    // Needs a choice to exist; showFullAd() checks that before calling.
    const Choice& c = *state().chosen;
    if (state().picture) return engine::Image::create(state().picture, kBannerSize, kBannerSize);
    return engine::Image::create(c.img, kBannerSize, kBannerSize);
}

}  // namespace

void init(const std::string& infoUrl) {
    State& s = state();
    s.choosing = std::make_shared<char>();  // requests of an earlier init are dropped
    s.chosen.reset();
    s.picture.reset();
    if (infoUrl.empty()) return useDefault("WARNING: No json url specified, using default");
    auto address = engine::net::serviceAddress("QVFullAd", infoUrl);
    if (!address) return useDefault();

    const std::string infoFile = temporaryFile(kInfoFileName);
    engine::net::Request request{.url = *address, .downloadPath = infoFile, .maxBytes = kMaxInfoBytes};
    engine::net::http().send(
        std::move(request),
        [infoFile](const engine::net::Response& r) {
            if (r.isError()) return useDefault("WARNING: Fullbanner Info Download failed, using default");
            choose(infoFile);
        },
        engine::WeakOwner(s.choosing));
}

void showFullAd() {
    State& s = state();
    if (!s.chosen) {
        engine::log::warning("WARNING: QVFullAd not initiated yet, call init first");
        return;
    }
    auto stage = modalStage("WARNING : QVFullAd : showFullAd - there is no stage to show the banner on");
    if (!stage) return;
    auto banner = bannerImage();  // a missing image has said so; nothing shows
    if (!banner) return;
    // The old banner goes only once the stage and the new image are at hand, so a call that
    // returns earlier leaves it showing.
    removeShown();

    auto shown = std::make_unique<Shown>();
    Parts& p = shown->parts;
    shown->layer = newScreenLayer("QVFullAd", {255, 255, 255, 255}, 0.5);
    p.group = shown->layer.group;
    p.veil = shown->layer.blocker.rect;

    p.closeImage = engine::Image::create(closeButtonImage(), kCloseButtonSize, kCloseButtonSize);
    // Without a close image the banner still shows; a touch on it or the back key closes it.
    if (p.closeImage) {
        p.closeImage->x = closeButtonX();
        p.closeImage->y = closeButtonY();
        p.group->insert(p.closeImage);
        shown->closeTouch =
            engine::input::addTouchListener(p.closeImage, [](const engine::input::TouchEvent& e) {
                if (e.phase == engine::input::TouchPhase::began) close();
                return true;
            });
    }

    p.banner = banner;
    banner->x = centerX();
    // The slide starts 320 / 2 = 160 below the bottom edge, where the banner is just out of view.
    banner->y = screenBottom() + kBannerSize / 2;
    p.group->insert(banner);
    shown->slide = QVTransition::to(banner, {.time = kSlideMs, .properties = {{"y", centerY()}}});
    // The address is copied, so a touch opens the shown banner's address even after a new init()
    // has cleared the choice.
    shown->bannerTouch =
        engine::input::addTouchListener(banner, [url = s.chosen->url](const engine::input::TouchEvent& e) {
            if (e.phase == engine::input::TouchPhase::began) {
                engine::native::openURL(url);
                close();
            }
            return true;
        });
    // The banner covers the game: the back key closes it, as the close button does.
    shown->backKey = engine::input::takeBackKey(close);
    stage->insert(p.group);
    s.shown = std::move(shown);
    analytics().logEvent("fullbanner-impression");
}

void close() {
    removeShown();
}

bool isReady() {
    // Stays false after init() until a choice is recorded, and also when the default was needed
    // but none is configured.
    return state().chosen.has_value();
}

const std::optional<Choice>& chosen() {
    return state().chosen;
}

// The pointer goes stale when the banner is closed or replaced, so fetch it again rather than keep
// it.
const Parts* parts() {
    return state().shown ? &state().shown->parts : nullptr;
}

void reset() {
    removeShown();
    // The fresh State also releases the choosing token, which drops requests still on their way.
    state() = State();
}

}  // namespace qv::QVFullAd
