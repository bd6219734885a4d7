/*
 * Records what the application wants from ads and applies it once the mediator has its
 * configuration. init finds the address and calls fetch, which ends in onConfiguration: success
 * starts the mediator and replays the recorded wishes, failure plans another fetch. Calls made
 * before readiness change only the shared State, while later ones also reach the mediator or the
 * overlay scene. reset starts a new generation, so late callbacks of the old one do nothing.
 */
#include "qvlibrary/services/QVAds.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/net/Services.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVDevices.h"
#include "qvlibrary/services/QVAdsOverlay.h"

namespace qv::QVAds {

namespace {

// The defaults are the condition before init. reset assigns a fresh State, so a new field needs
// its starting value here.
struct State {
    uint64_t generation = 0;  // of the last reset: answers to an earlier fetch are dropped
    std::string libPath, overlayPath;
    std::string address;
    bool ready = false;
    bool errorPrinted = false;
    bool wantBanner = false;
    std::optional<std::pair<double, double>> position;
    // A full-screen ad asked for before readiness.
    enum class Full { None, Overlay, WebView } pendingFull = Full::None;
    FullAdParams pendingParams;
    engine::TimerRef retry;
    double retryMs = kFirstRetryMs;
};

State& state() {
    static State s;
    return s;
}

void fetch();

// A full-screen ad that cannot come is answered at once, so that nobody waits for it.
void answerNoFullAd() {
    engine::runtime().dispatchEvent(kFullAdResponseEvent, engine::Table{{"available", false}});
}

// Keeps a full-screen ad asked for before readiness; without a configuration to wait for, there is none.
void keepFull(State::Full kind, const FullAdParams& params = {}) {
    State& s = state();
    // The address is empty until init has found one, so no configuration is on its way.
    if (s.address.empty()) {
        answerNoFullAd();
        return;
    }
    // There is one slot: a later request replaces the earlier one.
    s.pendingFull = kind;
    s.pendingParams = params;
}

void applyPendingFull() {
    State& s = state();
    // Emptied before the ad is shown, so it is shown once. ready must already be true, or showFull
    // would put the request straight back in the slot.
    auto pending = std::exchange(s.pendingFull, State::Full::None);
    if (pending == State::Full::Overlay) showFull();
    if (pending == State::Full::WebView) showFullWebView(s.pendingParams);
}

void onConfiguration(bool ok) {
    State& s = state();
    if (ok) {
        auto mediator = adMediator();
        mediator->start();
        s.ready = true;
        mediator->hide();
        if (s.wantBanner) {
            // Position comes before show, so that the banner appears in its place.
            if (s.position) mediator->setPosition(s.position->first, s.position->second);
            mediator->show();
        }
        applyPendingFull();
        return;
    }
    if (!s.errorPrinted) {
        engine::log::error("ERROR: AdMediator could not be initialized properly!");
        s.errorPrinted = true;
    }
    // A waiting full-screen ad is answered at the first failure and not held for the retries. The
    // banner wish and position stay for a later success.
    if (std::exchange(s.pendingFull, State::Full::None) != State::Full::None) answerNoFullAd();
    // Not a storm: a minute, then twice as long each time, up to half an hour.
    const uint64_t generation = s.generation;
    s.retry = engine::timer::performWithDelay(s.retryMs, [generation](const engine::TimerEvent&) {
        if (state().generation == generation) fetch();
    });
    // The timer above has taken the current delay; this sets the next. From one minute the delays
    // run 1, 2, 4, 8, 16 and then 30 minutes, as 32 is over the limit.
    s.retryMs = std::min(s.retryMs * 2, kLongestRetryMs);
}

void fetch() {
    State& s = state();
    s.retry.reset();
    // Copied into the callback, which compares it with the state's number when the answer arrives.
    const uint64_t generation = s.generation;
    adMediator()->initFromUrl(s.address, [generation](bool ok) {
        if (state().generation == generation) onConfiguration(ok);
    });
}

std::string libPath() {
    auto config = qvConfig("configQV");
    return config ? config->text("libPath", "qvlibrary.") : std::string("qvlibrary.");
}

}  // namespace

void init() {
    State& s = state();
    // The paths and the overlay scene are set up before the early returns below, so they exist
    // even without a configuration.
    s.libPath = libPath() + "QVAdmediator.";
    s.overlayPath = libPath() + "QVAdsOverlay";
    QVAdsOverlay::registerScene(s.overlayPath);
    auto config = qvConfig(kConfigName);
    if (!config) {
        engine::log::warning("WARNING : QVAds : init - configQVAds not found!");
        return;
    }
    std::string address = config->text(qv::platform().android ? "urlAndroid" : "urliOS");
    if (address.empty()) return;
    auto on = engine::net::serviceAddress("ads", address);
    if (!on) return;
    s.address = *on;
    fetch();
}

void show() {
    State& s = state();
    // Kept after readiness too, since bannerWanted() reports the wish and not what is on screen.
    s.wantBanner = true;
    if (s.ready) adMediator()->show();
}

void hide() {
    State& s = state();
    s.wantBanner = false;
    if (s.ready) adMediator()->hide();
}

void setPosition(double x, double y) {
    State& s = state();
    s.position = {x, y};
    if (s.ready) adMediator()->setPosition(x, y);
}

void showFull() {
    State& s = state();
    if (!s.ready) {
        keepFull(State::Full::Overlay);
        return;
    }
    // Modal: the darkened screen takes every touch, the scene beneath none.
    engine::sceneManager().showOverlay(s.overlayPath, {.isModal = true});
}

void showFullWebView(const FullAdParams& params) {
    State& s = state();
    if (!s.ready) {
        keepFull(State::Full::WebView, params);
        return;
    }
    adMediator()->showFull(params);
}

void hideFull() {
    State& s = state();
    // Drops an ad still waiting for readiness, which would otherwise appear when the configuration
    // arrives.
    s.pendingFull = State::Full::None;
    if (s.ready) adMediator()->hideFull();
}

bool adMediatorInitialized() {
    return state().ready;
}

bool showingAds() {
    // Answers before adMediator() is called, so asking early does not touch the mediator.
    if (!state().ready) return false;
    auto mediator = adMediator();
    return !mediator->isHidden() || mediator->isFullAdShowing();
}

bool bannerWanted() {
    return state().wantBanner;
}

std::optional<std::pair<double, double>> position() {
    return state().position;
}

const std::string& admediatorLibPath() {
    return state().libPath;
}

const std::string& overlayModulePath() {
    return state().overlayPath;
}

// Empty when no retry is planned or the timer has run; fetch clears the timer as it starts.
std::optional<double> nextRetryMs() {
    const auto& retry = state().retry;
    if (!retry || retry->isDone()) return std::nullopt;
    return retry->remaining();
}

void reset() {
    State& s = state();
    if (s.retry) s.retry->cancel();
    // Carried across the new State, where it would fall back to 0. A fetch begun in generation 0
    // then finds 1 after the reset, and its answer is dropped.
    uint64_t generation = s.generation + 1;
    s = State();
    s.generation = generation;
    resetAdMediator();
}

}  // namespace qv::QVAds
