/*
 * Runs a rotating banner: a repeating timer draws a network by weight, asks its adapter under a
 * fresh request id, and turns the answer, which arrives as a runtime event, into a page in the
 * shared web pop-up or an image in the banner group. When a network has no ad, the next one in the
 * priority list is asked. Networks are added before start(), which computes weights, ranges and
 * priorities once. Full-screen ads borrow the same pop-up and pause the same timer, so flags
 * record who holds the pop-up and which state to return to.
 */
#include "qvlibrary/services/QVAdmediator/admediator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "engine/native/WebAddress.h"
#include "engine/net/Http.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVDevices.h"
#include "qvlibrary/services/QVAdmediator/AdPage.h"

namespace qv {

namespace {

constexpr const char* kAndroidUserAgent =
    "Mozilla/5.0 (Linux; U; Android 2.2; en-us; Nexus One Build/FRF91) AppleWebKit/533.1 (KHTML, like "
    "Gecko) Version/4.0 Mobile Safari/533.1";
constexpr const char* kIOSUserAgent =
    "Mozilla/5.0 (iPhone; U; CPU iPhone OS 4_2 like Mac OS X; en) AppleWebKit/533.17.9 (KHTML, like "
    "Gecko) Version/5.0.2 Mobile/8F190 Safari/6533.18.5";
constexpr const char* kNetworkSettingsConfig = "configQVAdNetworks";
constexpr const char* kAdapterPrefix = "admediator_";
// A remote configuration must not turn the rotation into a request storm.
constexpr double kMinAdDelaySeconds = 1;

// Ids start at 1, which leaves 0 free to mean that no answer is awaited. Banner and full-screen
// requests share the counter, so an id of one kind never matches the other's.
uint64_t nextRequestId() {
    static uint64_t id = 0;
    return ++id;
}

// Image files never collide, even several in one second.
uint64_t nextImageNumber() {
    static uint64_t n = 0;
    return ++n;
}

std::string secondsText() {
    return std::to_string(engine::wallClock().nowSeconds());
}

// An empty path is accepted, so callers can pass a field that was never filled. Errors are ignored
// because a file that is already gone needs no cleaning up.
void removeFile(const std::string& path) {
    if (path.empty()) return;
    engine::display().textures().forget(path);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

// The listeners are attached here and not in the constructor because they need a weak pointer,
// which exists only once a shared_ptr owns the mediator. Each one locks it first, so an event that
// comes after destruction does nothing.
std::shared_ptr<AdMediator> AdMediator::create(AdMediatorParams params) {
    std::shared_ptr<AdMediator> m(new AdMediator(std::move(params)));
    std::weak_ptr<AdMediator> weak = m;
    m->adEvents_ = engine::runtime().addEventListener(kAdResponseEvent, [weak](const engine::Table& e) {
        if (auto self = weak.lock()) self->onAdResponse(e);
    });
    m->fullEvents_ = engine::runtime().addEventListener(kFullAdResponseEvent, [weak](const engine::Table& e) {
        if (auto self = weak.lock()) self->onFullAdResponse(e);
    });
    // The banner consumes its touches, every phase of them: nothing under it hears a press, and a
    // touch that began on it stays its own wherever the finger goes.
    m->touch_ = engine::input::addTouchListener(m->group_, [weak](const engine::input::TouchEvent& e) {
        auto self = weak.lock();
        if (!self) return false;
        if (e.isBegan()) engine::input::router().setFocus(self->group_, e.id);
        if (e.isOver()) engine::input::router().setFocus(nullptr, e.id);
        return true;
    });
    // The banner's tap is the player's: only then does an ad's address open.
    m->tap_ = engine::input::addTapListener(m->group_, [weak](const engine::input::TapEvent&) {
        // The address is read when the tap comes, so it belongs to the latest accepted answer.
        // Without an address the tap is still consumed.
        auto self = weak.lock();
        if (self && !self->adUrl_.empty()) openAdAddress(self->adUrl_);
        return true;
    });
    return m;
}

// The group starts invisible to match hidden_, which starts true: nothing appears before show().
AdMediator::AdMediator(AdMediatorParams params) : params_(std::move(params)) {
    group_ = engine::Group::create();
    group_->name = "AdMediator";
    group_->isVisible = false;
    auto parent = params_.parent ? params_.parent : engine::input::router().root();
    if (parent) parent->insert(group_);
    // Adapters may ask for the platform's facts as soon as they load.
    platform_ = qv::platform().android ? PLATFORM_ANDROID : PLATFORM_IOS;
    userAgent_ = platform_ == PLATFORM_ANDROID ? kAndroidUserAgent : kIOSUserAgent;
}

AdMediator::~AdMediator() {
    if (timer_) timer_->cancel();
    if (slide_) slide_->cancel();
    if (ownsPopup_) engine::native::webPopup().cancel();
    removeFile(imageFile_);
    removeFile(incomingFile_);
    if (group_) group_->removeSelf();
}

// ---------------------------------------------------------------- configuration

void AdMediator::initFromUrl(const std::string& url, std::function<void(bool)> callback) {
    std::weak_ptr<AdMediator> weak = weak_from_this();
    engine::net::http().get(
        url,
        [weak, callback = std::move(callback)](const engine::net::Response& r) {
            // When the mediator is gone before the answer comes, the callback is not called at
            // all, neither with true nor with false.
            auto self = weak.lock();
            if (!self) return;
            std::string why = r.error;
            std::optional<AdMediationConfig> config;
            if (!r.isError()) config = parseAdMediationConfig(r.body, &why);
            if (!config) {
                engine::log::warning("WARNING : AdMediator : initFromUrl - no mediation configuration (" +
                                     why + ")");
                if (callback) callback(false);
                return;
            }
            self->applyConfig(*config);
            if (callback) callback(true);
        },
        weak_from_this());
}

// Networks come last because addNetwork() hands each adapter the platform, user agent and viewport
// tag as they are at that moment. Position and iPad scaling keep their present values when the
// configuration leaves them out, and a disabled animation leaves an earlier useAnimation() in
// force.
void AdMediator::applyConfig(const AdMediationConfig& c) {
    if (c.animation.enabled) useAnimation(c.animation.targetx, c.animation.targety, c.animation.duration);
    bool dontScale = c.dontScaleOnIPAD.value_or(noScalingOnIPad_);
    init(c.x.value_or(x_), c.y.value_or(y_), c.adDelay);
    useWebView(c.useWebView);
    enableAutomaticScalingOnIPAD(!dontScale);
    if (c.xscale && c.yscale) setScale(*c.xscale, *c.yscale);
    for (const AdNetworkEntry& entry : c.networks) addNetwork(entry);
}

void AdMediator::init(double x, double y, double adDelaySeconds) {
    // The comparison is negated so that NaN, for which every comparison is false, is also replaced
    // by the minimum.
    if (!(adDelaySeconds >= kMinAdDelaySeconds)) {
        engine::log::warning("WARNING : AdMediator : init - adDelay " + ads::numberText(adDelaySeconds) +
                             " is too short, " + ads::numberText(kMinAdDelaySeconds) + " s is used");
        adDelaySeconds = kMinAdDelaySeconds;
    }
    adDelay_ = adDelaySeconds;
    setPosition(x, y);
    const PlatformFacts& facts = qv::platform();
    platform_ = facts.android ? PLATFORM_ANDROID : PLATFORM_IOS;
    userAgent_ = platform_ == PLATFORM_ANDROID ? kAndroidUserAgent : kIOSUserAgent;
    iPad_ = !facts.android && (facts.model == "iPad" || facts.model == "iPad Simulator");
}

void AdMediator::addNetwork(AdNetworkEntry entry) {
    // Only an explicit false leaves a network out; an entry that says nothing counts as enabled.
    if (!entry.enabled) entry.enabled = true;
    if (!*entry.enabled) return;
    // The two sources are not merged: settings given at creation replace the configured ones as a
    // whole.
    engine::Table settings;
    if (params_.networkSettings)
        settings = *params_.networkSettings;
    else if (auto configured = qvConfig(kNetworkSettingsConfig))
        settings = *configured;
    // Settings are filed under the short name, while the adapter is loaded by the full one:
    // "admediator_tapit" looks up "tapit", and a name without the prefix is looked up unchanged.
    std::string shortName = entry.name.rfind(kAdapterPrefix, 0) == 0
                                ? entry.name.substr(std::string_view(kAdapterPrefix).size())
                                : entry.name;
    auto adapter =
        loadAdAdapter(entry.name, {.mediator = weak_from_this(),
                                   .platform = platform_,
                                   .userAgent = userAgent_,
                                   .viewportTag = viewportMetaTagForPlatform(),
                                   .settings = settings.table(shortName).value_or(engine::Table())});
    if (!adapter) {
        engine::log::warning("WARNING : AdMediator : addNetwork - the library has no ad network \"" +
                             entry.name + "\", skipped");
        return;
    }
    networks_.push_back(adapter);
    if (adapter->offersFullAds()) fullPool_.push_back(adapter);
    adapter->priority = entry.backfillpriority;
    adapter->weight = entry.weight;
    adapter->name = entry.name;
    // Counted from 1, since the adapter is already in the list. Its init() runs last and so finds
    // name, weight and priority in place.
    adapter->idx = static_cast<int>(networks_.size());
    adapter->init(entry.networkParams);
}

void AdMediator::start() {
    // An existing timer marks the rotation as started. The weights are topped up in place, so this
    // part must not run twice.
    if (timer_) return;
    if (networks_.empty()) {
        engine::log::warning("WARNING : AdMediator : start - no ad network is enabled");
        return;
    }
    double total = 0;
    for (const auto& n : networks_) total += n->weight;
    // A lower number is asked earlier. The sort is stable, so networks of equal priority keep the
    // order in which they were added.
    priority_ = networks_;
    std::stable_sort(priority_.begin(), priority_.end(),
                     [](const AdAdapterRef& a, const AdAdapterRef& b) { return a->priority < b->priority; });
    // The missing part is shared out in proportion and rounded down, and the first network takes
    // what rounding leaves. Weights 10, 10 and 10 lack 70: each gets floor(70 * 10 / 30) = 23, the
    // first one 1 more, which makes 34, 33 and 33. A total of 0 is left alone, as it would be a
    // division by zero.
    if (total > 0 && total < 100) {
        const double rest = 100 - total;
        double given = 0;
        for (const auto& n : networks_) {
            double share = std::floor(rest * n->weight / total);
            n->weight += share;
            given += share;
        }
        networks_.front()->weight += rest - given;
    }
    // Weights 34, 33 and 33 become the ranges 1 to 34, 35 to 67 and 68 to 100. A weight of 0 gives
    // a range whose min is above its max, so it is never drawn.
    ranges_.clear();
    double running = 0;
    for (const auto& n : networks_) {
        ranges_.push_back({running + 1, running + n->weight});
        running += n->weight;
    }
    std::weak_ptr<AdMediator> weak = weak_from_this();
    timer_ = engine::timer::performWithDelay(
        adDelay_ * 1000,
        [weak](const engine::TimerEvent&) {
            if (auto self = weak.lock()) self->tick();
        },
        0);
    // The first banner is not delayed by a whole interval. While the mediator is hidden this call
    // only clears the failure marks.
    tick();
}

// ---------------------------------------------------------------- rotation

void AdMediator::tick() {
    // A failure counts for one round only, so the marks are cleared even when the tick then asks
    // nobody.
    for (const auto& n : networks_) n->failedToLoad = false;
    if (networks_.empty() || hidden_) return;  // nobody would see it
    // Ranges are counted in whole numbers from 1, hence the floor and the added 1: a draw of 0.345
    // gives 34 + 1 = 35.
    double r = std::floor(engine::random().real() * 100) + 1;
    // Stays empty when no range holds the number, for instance when tick() is called before
    // start() and there are no ranges yet.
    AdAdapterRef drawn;
    for (size_t i = 0; i < networks_.size() && i < ranges_.size(); ++i)
        if (r >= ranges_[i].min && r <= ranges_[i].max) {
            drawn = networks_[i];
            break;
        }
    // Every weight 0: the networks only back each other up.
    if (!drawn) drawn = priority_.empty() ? networks_.front() : priority_.front();
    ask(drawn);
}

// The network and the id are stored before the request goes out, because an answer given inside
// requestAd() must already find both. Overwriting the id also turns the answer to any earlier
// request into a late one.
void AdMediator::ask(const AdAdapterRef& network) {
    current_ = network;
    bannerRequest_ = nextRequestId();
    // House ads answer before this returns.
    network->requestAd({bannerRequest_});
}

// With priorities A, B, C and a failed draw of C, A is asked next and then B. An adapter that
// answers at once leads back here from inside ask(), but each pass marks one more network, so the
// chain ends. When all are marked, nobody is asked until the next tick.
void AdMediator::fallback() {
    if (current_) current_->failedToLoad = true;
    if (hidden_) return;
    for (const auto& n : priority_)
        if (!n->failedToLoad) {
            ask(n);
            return;
        }
}

// An image still waiting for its slide counts too, so show() does not send a needless request for
// it.
bool AdMediator::hasBannerToShow() const {
    return image_ || incoming_ || (current_ && current_->usesWebPopup && bannerPage_);
}

void AdMediator::onAdResponse(const engine::Table& e) {
    auto id = static_cast<uint64_t>(e.number("request"));
    // The test for 0 is needed by itself: while nothing is awaited bannerRequest_ is 0 too, and an
    // event carrying 0 would otherwise match.
    if (id == 0 || id != bannerRequest_) {
        if (qvDebug())
            engine::log::print("AdMediator : adResponse - a late answer of " + e.text("network") +
                               " is dropped");
        return;
    }
    // Cleared before anything else, so a second answer with the same id is dropped and fallback()
    // is free to store a new one.
    bannerRequest_ = 0;
    if (!e.boolean("available")) {
        fallback();
        return;
    }
    const bool html = e.get("htmlContent").isText();
    // An empty page (an alert ad, say) leaves the banner as it is.
    if (html && e.text("htmlContent").empty()) return;
    imageUrl_ = e.text("imageUrl");
    // An address that cannot be opened is stored as empty, which the tap listener takes as nothing
    // to open.
    adUrl_ = ads::isWebAddress(e.text("adUrl")) ? e.text("adUrl") : std::string();
    // Left empty for a plain image, and this decides the way on: a page goes to the pop-up, while
    // an empty value leads to a download into the banner group.
    std::optional<std::string> page;
    if (html) {
        page = ads::insertAdStyle(e.text("htmlContent"), kBannerWidth, kBannerHeight);
    } else if (!ads::isWebAddress(imageUrl_) || (useWebView_ && adUrl_.empty())) {
        engine::log::warning("WARNING : AdMediator : adResponse - " + current_->name +
                             " gave no usable address, no ad");
        fallback();
        return;
    } else if (useWebView_) {
        page = ads::insertAdStyle(ads::imageLinkPage(viewportMetaTagForPlatform(), adUrl_, imageUrl_, '\''),
                                  kBannerWidth, kBannerHeight);
    }
    if (!page) {
        // An image takes the place of our banner page, but during a full-screen ad the pop-up
        // holds that ad's page and must stay.
        if (ownsPopup_ && !fullShowing_) cancelPopup();
        current_->usesWebPopup = false;
        downloadImage(imageUrl_);
        return;
    }
    current_->usesWebPopup = true;
    if (animation_.on && image_) {
        std::weak_ptr<AdMediator> weak = weak_from_this();
        slideGroup(animation_.x, animation_.y, [weak, page = std::move(*page)] {
            auto self = weak.lock();
            if (!self) return;
            self->removeImage();
            self->putBannerPage(page);
        });
        return;
    }
    // A page replaces the image: nothing of the old banner shows through it.
    removeImage();
    putBannerPage(std::move(*page));
}

// ---------------------------------------------------------------- pages

void AdMediator::putBannerPage(std::string page) {
    // The page is kept even when it cannot be shown now, so that show() can put it up later. Its
    // network is stored beside it because current_ may move on at the next tick while this page,
    // with its own listener, is still in use.
    bannerPage_ = std::move(page);
    bannerPageNetwork_ = current_;
    if (!hidden_ && !fullShowing_)
        showPage(*bannerPage_, {x_, y_, kBannerWidth, kBannerHeight}, bannerListener());
}

void AdMediator::showPage(const std::string& page, const AdFrame& frame,
                          engine::native::AddressListener listener) {
    // Ownership is claimed only when the page was really put up; a failure leaves the flag as it
    // was.
    if (showLocalAdPage(page, kPageFile, frame.x, frame.y, frame.width, frame.height, std::move(listener)))
        ownsPopup_ = true;
}

void AdMediator::cancelPopup() {
    engine::native::webPopup().cancel();
    ownsPopup_ = false;
}

engine::native::AddressListener AdMediator::bannerListener() {
    if (bannerPageNetwork_)
        if (auto custom = bannerPageNetwork_->customWebPopupListener()) return custom;
    return defaultListener();
}

engine::native::AddressListener AdMediator::defaultListener() {
    std::weak_ptr<AdMediator> weak = weak_from_this();
    return [weak](const engine::native::WebPopupRequest& r) {
        if (r.errorCode) return false;
        // Our own page loads; no other file ever does.
        if (engine::native::schemeOf(r.url) == "file") return isLocalAdPage(r.url, kPageFile);
        // The banner never navigates by itself: the answer is false either way, and a web address
        // the player touched is opened outside after a short delay.
        if (!r.touched || !ads::isWebAddress(r.url)) return false;
        std::string url = r.url;
        engine::timer::performWithDelay(kAdOpenDelayMs, [weak, url](const engine::TimerEvent&) {
            if (weak.lock()) openAdAddress(url);
        });
        return false;
    };
}

// ---------------------------------------------------------------- images

void AdMediator::downloadImage(const std::string& url) {
    // Absolute: a relative name would be looked up among the resources.
    std::string file =
        std::filesystem::absolute(engine::paths().pathForFile("admediator_tmp_adimage_" + secondsText() +
                                                                  "_" + std::to_string(nextImageNumber()),
                                                              engine::Folder::Temporary))
            .string();
    // A download that ends after a newer one has begun finds a different number here, and its file
    // is deleted instead of shown.
    uint64_t generation = ++download_;
    std::weak_ptr<AdMediator> weak = weak_from_this();
    // No owner: the listener always runs, so that a file nobody shows is removed.
    engine::net::http().download(url, file, [weak, generation, file](const engine::net::Response& r) {
        // The lock is not tested right away: an error is still logged and an unused file still
        // removed when the mediator is gone.
        auto self = weak.lock();
        if (r.isError()) {
            engine::log::warning(
                "WARNING : AdMediator : adResponse - the banner image could not be loaded (" + r.error + ")");
            return;
        }
        if (!self || generation != self->download_) {
            removeFile(file);
            return;
        }
        auto image = engine::Image::create(file);
        if (!image) {
            removeFile(file);
            return;
        }
        self->installImage(std::move(image), file);
    });
}

// Without animation the image is swapped at once. With it, a first image slides in from the
// target, while a later one waits invisibly until the old image has slid out.
void AdMediator::installImage(std::shared_ptr<engine::Image> image, std::string file) {
    if (!animation_.on) {
        placeImage(std::move(image), std::move(file));
        return;
    }
    if (!image_) {
        // Nothing to slide away: the banner comes in from the target.
        if (slide_) slide_->cancel();
        group_->x = animation_.x;
        group_->y = animation_.y;
        placeImage(std::move(image), std::move(file));
        slideGroup(x_, y_, nullptr);
        return;
    }
    // A newer image replaces one that is still waiting, and the file goes with it because its path
    // is about to be overwritten.
    if (incoming_) incoming_->removeSelf(), removeFile(incomingFile_);
    incoming_ = std::move(image);
    incomingFile_ = std::move(file);
    incoming_->isVisible = false;
    group_->insert(incoming_);
    std::weak_ptr<AdMediator> weak = weak_from_this();
    slideGroup(animation_.x, animation_.y, [weak] {
        auto self = weak.lock();
        if (!self || !self->incoming_) return;
        auto next = std::move(self->incoming_);
        std::string nextFile = std::move(self->incomingFile_);
        self->incoming_.reset();
        // A moved-from string has no guaranteed content. Clearing it keeps a later removeFile()
        // from hitting the file of the image now on show.
        self->incomingFile_.clear();
        self->placeImage(std::move(next), std::move(nextFile));
        self->slideGroup(self->x_, self->y_, nullptr);
    });
}

void AdMediator::placeImage(std::shared_ptr<engine::Image> image, std::string file) {
    removeImage();
    image_ = std::move(image);
    imageFile_ = std::move(file);
    // At its own size, made smaller (never larger) to fit the banner, centred in it.
    double w = image_->width(), h = image_->height();
    // An image of 640 x 200 gets min(1, 0.5, 0.25) = 0.25 and is shown at 160 x 50, while one of
    // 200 x 40 stays at 1. A size of 0 skips the divisions.
    double scale = w > 0 && h > 0 ? std::min({1.0, kBannerWidth / w, kBannerHeight / h}) : 1;
    image_->xScale = image_->yScale = scale;
    image_->x = kBannerWidth / 2;
    image_->y = kBannerHeight / 2;
    image_->isVisible = true;
    group_->insert(image_);
    group_->toFront();
}

void AdMediator::removeImage() {
    if (!image_) return;
    image_->removeSelf();
    image_.reset();
    removeFile(imageFile_);
    imageFile_.clear();
}

void AdMediator::slideGroup(double x, double y, std::function<void()> done) {
    // Two slides at once would both write the group's position, so the earlier one is stopped.
    if (slide_) slide_->cancel();
    engine::TransitionParams p;
    // A full change is two slides, out and back in, so each takes half: a duration of 1000 gives
    // 500 for either.
    p.time = animation_.duration / 2;
    p.properties = {{"x", x}, {"y", y}};
    if (done) p.onComplete = [done = std::move(done)](const auto&) { done(); };
    slide_ = engine::transition::to(group_, std::move(p));
}

// ---------------------------------------------------------------- showing and hiding

void AdMediator::show() {
    group_->isVisible = true;
    group_->toFront();
    if (!hidden_) return;
    // Cleared before the steps below, since tick() asks nobody while the flag is set.
    hidden_ = false;
    if (current_ && current_->usesWebPopup && bannerPage_ && !fullShowing_)
        showPage(*bannerPage_, {x_, y_, kBannerWidth, kBannerHeight}, bannerListener());
    resume();
    // Nothing came while hidden: ask now rather than at the next tick.
    if (isStarted() && !hasBannerToShow() && bannerRequest_ == 0) tick();
}

void AdMediator::hide() {
    group_->isVisible = false;
    if (ownsPopup_) cancelPopup();
    // Only the change from shown to hidden pauses the timer; a repeated hide() leaves it as it is.
    if (!hidden_) pause();
    hidden_ = true;
}

void AdMediator::pause() {
    if (paused_ || !timer_) return;
    timer_->pause();
    paused_ = true;
}

void AdMediator::resume() {
    if (!paused_ || !timer_) return;
    timer_->resume();
    paused_ = false;
}

// ---------------------------------------------------------------- full-screen ads

void AdMediator::showFull(const FullAdParams& params) {
    if (fullShowing_ || fullPool_.empty()) return;
    // Both flags are saved first, because pause() and hide() change them.
    savedHidden_ = hidden_;
    savedPaused_ = paused_;
    pause();
    hide();
    fullFrame_ = params.frame.value_or(AdFrame{});
    // Set before the request goes out, so that an answer given inside requestFullAd() is shown and
    // not merely stored.
    fullShowing_ = true;
    if (fullPage_) showPage(*fullPage_, *fullFrame_, defaultListener());
    auto& chosen = fullPool_[static_cast<size_t>(
        engine::random().integer(0, static_cast<int64_t>(fullPool_.size()) - 1))];
    fullRequest_ = nextRequestId();
    chosen->requestFullAd({fullRequest_});
}

void AdMediator::onFullAdResponse(const engine::Table& e) {
    auto id = static_cast<uint64_t>(e.number("request"));
    if (id == 0 || id != fullRequest_) return;
    fullRequest_ = 0;
    // There is no fallback to another network here: a page kept from an earlier full-screen ad
    // simply stays up.
    if (!e.boolean("available") || e.text("htmlContent").empty()) return;
    AdFrame frame = fullscreenAdViewFrame();
    fullPage_ = ads::insertAdStyle(e.text("htmlContent"), frame.width, frame.height);
    if (fullShowing_) showPage(*fullPage_, frame, defaultListener());
}

void AdMediator::hideFull() {
    if (!fullShowing_) return;
    if (ownsPopup_) cancelPopup();
    // Cleared before show(), which puts the banner's page back only when no full-screen ad is
    // showing.
    fullShowing_ = false;
    if (savedHidden_)
        hide();
    else
        show();
    // Comes after the visibility, because show() resumes the timer: a banner that was visible but
    // paused has to be paused again.
    if (savedPaused_)
        pause();
    else
        resume();
}

AdFrame AdMediator::fullscreenAdViewFrame() {
    if (!fullFrame_) fullFrame_ = AdFrame{};
    return *fullFrame_;
}

// ---------------------------------------------------------------- settings

void AdMediator::useAnimation(double targetX, double targetY, double durationMs) {
    animation_ = {true, targetX, targetY, std::max(0.0, durationMs)};
}

// The factors add up over calls: 2 followed by 0.5 brings the group back to its former scale.
void AdMediator::setScale(double xScale, double yScale) {
    group_->xScale *= xScale;
    group_->yScale *= yScale;
}

void AdMediator::useWebView(bool flag) {
    useWebView_ = flag;
}

// The position is stored besides being set on the group, because slides move the group and return
// to x_ and y_, and the next page is placed by them.
void AdMediator::setPosition(double x, double y) {
    x_ = x;
    y_ = y;
    group_->x = x;
    group_->y = y;
}

void AdMediator::enableAutomaticScalingOnIPAD(bool flag) {
    noScalingOnIPad_ = !flag;
}

std::string AdMediator::viewportMetaTagForPlatform() const {
    return ads::viewportMetaTag({.android = platform_ == PLATFORM_ANDROID,
                                 .iPad = iPad_,
                                 .noScalingOnIPad = noScalingOnIPad_,
                                 .pixelsPerPoint = engine::display().scaling().scale});
}

// ---------------------------------------------------------------- the module's mediator

namespace {
std::shared_ptr<AdMediator>& moduleMediator() {
    static std::shared_ptr<AdMediator> m;
    return m;
}
}  // namespace

std::shared_ptr<AdMediator> adMediator() {
    auto& m = moduleMediator();
    if (!m) m = AdMediator::create();
    return m;
}

// Only the module's reference is dropped; a caller that still holds the pointer keeps that
// mediator alive, and the next adMediator() makes a new one.
void resetAdMediator() {
    moduleMediator().reset();
}

AdFrame fullscreenAdViewFrame() {
    return adMediator()->fullscreenAdViewFrame();
}

}  // namespace qv
