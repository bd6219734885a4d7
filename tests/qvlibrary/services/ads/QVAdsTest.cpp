// The ads facade over the real mediator and the loopback fake: what the application asks before
// the mediation configuration arrives, a configuration that does not come, and the full-screen
// overlay in the real scene manager.

#include "qvlibrary/services/QVAds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/scene/SceneManager.h"
#include "qvlibrary/services/QVAdsOverlay.h"
#include "tests/qvlibrary/services/ads/AdsWorld.h"
#include "tests/support/Touch.h"

namespace {

using namespace adstest;

constexpr const char* kHome = "scenes.home";

// Adds the facade's configuration and a home scene to the world. The scene's handler notes the
// mediator's state at the moment an overlay closes, which turns an order of events into text a
// test can compare.
class QVAds : public AdsWorld {
  protected:
    void SetUp() override {
        AdsWorld::SetUp();
        // The facade is used through static calls, so wishes and readiness from an earlier test
        // would otherwise carry over.
        qv::QVAds::reset();
        engine::display().setResourceDirectory(PLIMMETS_BINARY_DIR);  // where the library's images are made
        qv::setQVConfig("configQV",
                        engine::Table{{"libPath", "qvlibrary."}, {"libAssetsFolder", "qvlibrary/QVAssets/"}});
        // Both addresses point at the fake, but no route stands behind them until
        // serveConfiguration() adds one. The retry test depends on that gap.
        qv::setQVConfig("configQVAds",
                        engine::Table{{"urliOS", base + "/ios.json"}, {"urlAndroid", base + "/and.json"}});
        home = engine::sceneManager().newScene();
        home->handlers.overlayClosed = [this](engine::Screen&, const engine::SceneEvent&) {
            calls.push_back(std::string("overlayClosed, full ad ") +
                            (qv::adMediator()->isFullAdShowing() ? "showing" : "ended"));
        };
        engine::sceneManager().registerScene(kHome, home);
        // An overlay needs a current scene beneath it to be told of its closing.
        engine::sceneManager().gotoScene(kHome);
    }
    void TearDown() override {
        // The facade is reset while the mediator and the fake server still exist; the base
        // TearDown then takes those away.
        qv::QVAds::reset();
        AdsWorld::TearDown();
    }
    // A configuration of one network: house ads, or inneractive for full-screen ads.
    void serveConfiguration(const std::string& path, bool fullAds = false, double delayMs = 0) {
        // With a single network of weight 100 the mediator has no other to choose, so the outcome
        // doesn't hang on a draw. The house ads take a list as networkParams, inneractive a table.
        const std::string network =
            fullAds
                ? R"({"name": "admediator_inneractive", "weight": 100, "networkParams": {"clientKey": "k"}})"
                : R"({"name": "admediator_houseads", "weight": 100, "networkParams":
                           [{"image": "https://h.test/a.png", "target": "https://h.test/", "weight": 1}]})";
        fake->on("GET", path,
                 {.body = R"({"adDelay": 30, "useWebView": true, "networks": [)" + network + "]}",
                  .contentType = "application/json",
                  .delayMs = delayMs});
    }
    // Readiness is a static state: for a second run within one test, call reset() and init()
    // first.
    bool waitUntilReady() {
        return testsupport::pumpFramesUntil([] { return qv::QVAds::adMediatorInitialized(); });
    }

    engine::ScreenRef home;
    std::vector<std::string> calls;
};

TEST_F(QVAds, WhatIsAskedBeforeReadinessIsAppliedOnceReady) {
    // The 200 ms delay keeps the configuration back, so that the calls below surely come before
    // readiness.
    serveConfiguration("/ios.json", false, 200);
    qv::QVAds::init();
    EXPECT_EQ(qv::QVAds::admediatorLibPath(), "qvlibrary.QVAdmediator.");
    qv::QVAds::setPosition(0, 430);
    qv::QVAds::show();
    EXPECT_TRUE(qv::QVAds::bannerWanted());
    EXPECT_FALSE(qv::QVAds::showingAds());  // remembered, not showing
    EXPECT_FALSE(qv::adMediator()->isStarted());
    ASSERT_TRUE(waitUntilReady());
    auto m = qv::adMediator();
    EXPECT_TRUE(m->isStarted());
    EXPECT_FALSE(m->isHidden());
    EXPECT_TRUE(qv::QVAds::showingAds());
    ASSERT_NE(popup->current(), nullptr);
    // The position was set before there was a mediator to place anything; finding it on the popup
    // shows it was kept and passed on.
    EXPECT_EQ(popup->current()->x, 0);
    EXPECT_EQ(popup->current()->y, 430);

    // Shown, then hidden, before readiness: hidden once ready.
    qv::QVAds::reset();
    // The first half left a popup open. It is taken away here so that the null check at the end
    // speaks for the second run alone.
    popup->cancel();
    qv::QVAds::init();
    qv::QVAds::show();
    qv::QVAds::hide();
    ASSERT_TRUE(waitUntilReady());
    EXPECT_TRUE(qv::adMediator()->isHidden());
    EXPECT_FALSE(qv::QVAds::showingAds());
    EXPECT_EQ(popup->current(), nullptr);
}

TEST_F(QVAds, AConfigurationThatDoesNotComeIsAskedForAgainLessAndLessOften) {
    // Has to exist before init(), or the first error line could be missed.
    engine::log::Capture log;
    qv::QVAds::init();
    qv::QVAds::show();
    // Unlike the banner wish, which is kept through the failures, this request is answered as soon
    // as the first fetch fails.
    qv::QVAds::showFullWebView();
    ASSERT_TRUE(testsupport::pumpFramesUntil([] { return qv::QVAds::nextRetryMs().has_value(); }));
    EXPECT_EQ(log.count("ERROR: AdMediator could not be initialized properly!"), 1u);
    EXPECT_FALSE(qv::QVAds::showingAds());
    // The full-screen ad asked for meanwhile is answered: there is none.
    ASSERT_EQ(fullAnswers.size(), 1u);
    EXPECT_FALSE(fullAnswers[0].boolean("available"));
    EXPECT_NEAR(*qv::QVAds::nextRetryMs(), 60000, 100);

    // Traces the first wait: at 59 s the fake has still seen one request, and one more second
    // brings the second. Virtual time makes this immediate.
    advance(59 * 1000);
    EXPECT_EQ(fake->requestCount(), 1u);  // not a storm
    advance(1000);
    // A count of 2 says only that the request arrived. The second condition waits until its
    // failure was handled and another try is planned.
    ASSERT_TRUE(
        testsupport::pumpFramesUntil([&] { return fake->requestCount() == 2 && qv::QVAds::nextRetryMs(); }));
    EXPECT_NEAR(*qv::QVAds::nextRetryMs(), 120000, 200);
    EXPECT_EQ(log.count("ERROR: AdMediator could not be initialized properly!"), 1u);  // said once

    // The route must stand before time moves on, because the third request goes out during the
    // advance.
    serveConfiguration("/ios.json");
    advance(120 * 1000);
    ASSERT_TRUE(waitUntilReady());
    EXPECT_TRUE(qv::QVAds::showingAds());  // the wish outlived the failures
    EXPECT_FALSE(qv::QVAds::nextRetryMs());
    EXPECT_EQ(fullAnswers.size(), 1u);  // the full-screen ad was answered already, not replayed
}

TEST_F(QVAds, OnAndroidTheAndroidConfigurationAndWithoutAnAddressNothing) {
    // Comes before init(), which picks the address by platform. Only /and.json is served, so
    // choosing the iOS address would never lead to readiness.
    usePlatform("android");
    serveConfiguration("/and.json");
    qv::QVAds::init();
    ASSERT_TRUE(waitUntilReady());
    EXPECT_EQ(fake->requests().at(0).path, "/and.json");

    qv::QVAds::reset();
    // The Android address now lies under .invalid, a domain reserved never to resolve. A failed
    // fetch would plan a retry, as in the test above; here none may be planned.
    qv::setQVConfig("configQVAds",
                    engine::Table{{"urliOS", ""}, {"urlAndroid", "https://files.example.invalid/a"}});
    qv::QVAds::init();
    ASSERT_TRUE(settle());
    EXPECT_EQ(fake->requestCount(), 1u);
    EXPECT_FALSE(qv::QVAds::adMediatorInitialized());
    EXPECT_FALSE(qv::QVAds::nextRetryMs());  // nothing to ask again
    qv::QVAds::showFullWebView();
    // Checked without pumping a frame: the answer has to come within the call itself.
    ASSERT_EQ(fullAnswers.size(), 1u);  // and no full-screen ad to wait for
    EXPECT_FALSE(fullAnswers[0].boolean("available"));
}

TEST_F(QVAds, TheOverlayAskedForBeforeReadinessOpensOnceReadyAndClosesInOrder) {
    serveConfiguration("/ios.json", true);
    // Served before init(), since the full-screen ad is requested as soon as the configuration is
    // there.
    serveAdNetwork(*fake, AdNetwork::Inneractive,
                   testsupport::adReply(AdNetwork::Inneractive, AdAnswer::Banner));
    qv::QVAds::init();
    qv::QVAds::showFull();
    EXPECT_EQ(engine::sceneManager().overlayName(), "");
    ASSERT_TRUE(waitUntilReady());
    // No frames are pumped between readiness and this check, so the overlay must open together
    // with readiness.
    EXPECT_EQ(engine::sceneManager().overlayName(), "qvlibrary.QVAdsOverlay");
    auto m = qv::adMediator();
    EXPECT_TRUE(m->isFullAdShowing());
    EXPECT_TRUE(qv::QVAds::showingAds());
    ASSERT_TRUE(waitForFullAnswers(1));
    ASSERT_NE(popup->current(), nullptr);
    EXPECT_EQ(popup->current()->width, 320);
    EXPECT_EQ(popup->current()->height, 320);

    // The parts belong to the open overlay; don't use the pointer after the touch below closes it.
    const auto* parts = qv::QVAdsOverlay::parts();
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->background->fill.a, 190);
    EXPECT_EQ(parts->closeButton->id(), qv::QVAdsOverlay::kCloseButtonId);
    EXPECT_EQ(parts->closeButton->x, 302);
    EXPECT_EQ(parts->closeButton->y, 462);
    EXPECT_EQ(parts->closeButton->width(), 26);
    // Began and ended at the button's own x and y make one tap. The checks that follow run without
    // another frame, so closing has to finish within the touch.
    testsupport::touch(engine::input::TouchPhase::began, 302, 462);
    testsupport::touch(engine::input::TouchPhase::ended, 302, 462);
    // "ended" proves the mediator finished the full ad before the scene heard of the closing; the
    // other order would record "showing". The single entry also shows the event came once.
    EXPECT_EQ(calls, std::vector<std::string>{"overlayClosed, full ad ended"});
    EXPECT_EQ(engine::sceneManager().overlayName(), "");
    EXPECT_EQ(popup->current(), nullptr);
    EXPECT_FALSE(qv::QVAds::showingAds());  // the banner was hidden before, and is again

    // The back key closes it too.
    qv::QVAds::showFull();
    ASSERT_EQ(engine::sceneManager().overlayName(), "qvlibrary.QVAdsOverlay");
    // A whole key press is sent, down and up, so the test holds whichever of the two closes the
    // overlay.
    engine::input::router().dispatchKey({"back", engine::input::KeyPhase::down});
    engine::input::router().dispatchKey({"back", engine::input::KeyPhase::up});
    EXPECT_EQ(engine::sceneManager().overlayName(), "");
    EXPECT_FALSE(m->isFullAdShowing());
    // Lets any request started by the second overlay finish, so closing early leaves nothing
    // pending.
    ASSERT_TRUE(settle());
}

}  // namespace
