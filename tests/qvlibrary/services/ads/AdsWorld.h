/*
 * Gives ad tests a process whose shared services are replaced by recording or fixed ones, and puts
 * them back afterwards. SetUp starts the fake server, builds the ad configuration from its port
 * and subscribes to both ad events, whose tables pile up in answers and fullAnswers. Tests then
 * either load one adapter through adapter() or drive the mediator themselves. The wait helpers
 * pump frames until a condition holds, while advance() moves only virtual time.
 */
#pragma once
// A world for the ad components: a fresh runtime on the virtual clock and a stage, private
// documents and temporary folders, a fixed wall clock, a pretended platform, recording web pop-up,
// alerts and address opener, the ad events heard, and a loopback fake of the ad networks that the
// adapters are pointed at (configQVAdNetworks).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/native/Alert.h"
#include "engine/native/RecordingAlerts.h"
#include "engine/native/RecordingWebPopup.h"
#include "engine/native/UrlOpener.h"
#include "engine/net/Http.h"
#include "engine/net/Services.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVDevices.h"
#include "qvlibrary/services/QVAdmediator/AdAdapter.h"
#include "qvlibrary/services/QVAdmediator/admediator.h"
#include "tests/support/FakeAdNetworks.h"
#include "tests/support/FakeServices.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace adstest {

using testsupport::AdAnswer;
using testsupport::AdNetwork;
using testsupport::adReply;
using testsupport::serveAdNetwork;

// A derived fixture that overrides SetUp or TearDown has to call these as well: SetUp first,
// because base and the recorders are filled here, and TearDown last.
class AdsWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal assertion inside open() would leave only open(); the wrapper makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(world.open({.documents = "plimmets-ads", .scenes = true}, stage));
        ASSERT_TRUE(temporary.ok());
        engine::paths().setTemporary(temporary.path());
        engine::setWallClock(&clock);
        usePlatform("ios");
        engine::net::resetServiceReports();
        // Requests left pending by an earlier test would keep pendingCount() above zero and hold
        // up settle().
        engine::net::http().cancelAll();
        popup = install(engine::native::setWebPopup, std::make_unique<engine::native::RecordingWebPopup>());
        alerts = install(engine::native::setAlerts, std::make_unique<engine::native::RecordingAlerts>());
        opener =
            install(engine::native::setUrlOpener, std::make_unique<engine::native::RecordingUrlOpener>());
        std::string error;
        fake = testsupport::FakeServices::start({}, &error);
        ASSERT_NE(fake, nullptr) << error;
        // The port is known only once the fake runs, so the address and the settings built from it
        // come after start().
        base = "http://127.0.0.1:" + std::to_string(fake->port());
        qv::setQVConfig("configQVAdNetworks", testsupport::fakeAdNetworkSettings(base));
        heard = engine::runtime().addEventListener(qv::kAdResponseEvent,
                                                   [this](const engine::Table& e) { answers.push_back(e); });
        heardFull = engine::runtime().addEventListener(
            qv::kFullAdResponseEvent, [this](const engine::Table& e) { fullAnswers.push_back(e); });
    }

    void TearDown() override {
        // Both listeners capture this, so they are cut before the fixture goes away, and first of
        // all so that nothing the mediator's reset sends is recorded.
        heard.disconnect();
        heardFull.disconnect();
        qv::resetAdMediator();
        // Requests are cancelled while the fake still exists, so none is left talking to a server
        // that is gone.
        engine::net::http().cancelAll();
        fake.reset();
        engine::native::setWebPopup(nullptr);
        engine::native::setAlerts(nullptr);
        engine::native::setUrlOpener(nullptr);
        // The clock is a member handed over by plain pointer; it has to be unhooked before the
        // fixture is destroyed.
        engine::setWallClock(nullptr);
        qv::setPlatformOverride("");
        qv::loadDevices();
        engine::paths().setTemporary("");
        world.close();
    }

    template <typename Setter, typename T>
    static T* install(Setter set, std::unique_ptr<T> service) {
        // Taken before the move, which empties the unique_ptr. The setter gets ownership, and the
        // caller keeps a plain pointer of the recording type.
        T* raw = service.get();
        set(std::move(service));
        return raw;
    }

    // Call it before adapter() or QVAds::init(). For adapter(), any name other than "android"
    // counts as iOS.
    void usePlatform(const char* name) {
        qv::setPlatformOverride(name);
        qv::loadDevices();
        android = std::string(name) == "android";
    }

    // An adapter as the mediator loads it, with the mediator's user agent and a viewport tag.
    template <typename Adapter>
    std::shared_ptr<Adapter> adapter(const std::string& name, engine::Value params = engine::Table(),
                                     std::weak_ptr<qv::AdMediator> mediator = {}) {
        // Cuts the 11-character prefix: "admediator_houseads" becomes "houseads", the key of its
        // settings. A name shorter than the prefix makes substr throw; a key without settings
        // yields an empty table.
        std::string shortName = name.substr(std::string("admediator_").size());
        auto made = qv::loadAdAdapter(
            name, {.mediator = mediator,
                   .platform = android ? qv::AdMediator::PLATFORM_ANDROID : qv::AdMediator::PLATFORM_IOS,
                   .userAgent = testsupport::expectedUserAgent(android),
                   .viewportTag = kViewport,
                   .settings =
                       testsupport::fakeAdNetworkSettings(base).table(shortName).value_or(engine::Table())});
        // Null when nothing was loaded or the adapter is of another type. That is recorded as a
        // failure without ending the test, so the caller gets null and must check it.
        auto typed = std::dynamic_pointer_cast<Adapter>(made);
        EXPECT_NE(typed, nullptr) << name;
        if (typed) {
            // Set before init(), so that init() can already read the name.
            typed->name = name;
            typed->init(params);
        }
        return typed;
    }

    // Frames in real time until `count` banner answers were heard.
    bool waitForAnswers(size_t count, double timeoutMs = 5000) {
        // The count is the total since SetUp, not the number of new answers: with one heard
        // already, waiting for the next takes 2.
        return testsupport::pumpFramesUntil([&] { return answers.size() >= count; }, timeoutMs);
    }
    bool waitForFullAnswers(size_t count, double timeoutMs = 5000) {
        return testsupport::pumpFramesUntil([&] { return fullAnswers.size() >= count; }, timeoutMs);
    }
    // The network and the mediator at rest: nothing on its way any more.
    bool settle(double timeoutMs = 5000) {
        // Sees only requests already under way; one that a timer would start later is not waited
        // for.
        return testsupport::pumpFramesUntil([] { return engine::net::http().pendingCount() == 0; },
                                            timeoutMs);
    }
    // Lets virtual time pass (timers, slides) without waiting for anything real.
    static void advance(double ms) { engine::runtime().advanceMs(ms); }

    std::vector<testsupport::RecordedRequest> requestsTo(AdNetwork network) const {
        std::vector<testsupport::RecordedRequest> out;
        // Matches by path alone and returns copies in the order the fake lists them.
        for (auto& r : fake->requests())
            if (r.path == testsupport::adNetworkPath(network)) out.push_back(r);
        return out;
    }

    static constexpr const char* kViewport =
        "<meta name=\"viewport\" content=\"width=320; user-scalable=0;\"/>";

    testsupport::TestWorld world;
    std::shared_ptr<engine::Stage> stage;
    testsupport::TempFolder temporary{"plimmets-ads-tmp"};
    engine::FixedWallClock clock{1'800'000'000};
    bool android = false;
    // These three don't own what they point at; they are good only between SetUp and the setters'
    // nullptr calls in TearDown.
    engine::native::RecordingWebPopup* popup = nullptr;
    engine::native::RecordingAlerts* alerts = nullptr;
    engine::native::RecordingUrlOpener* opener = nullptr;
    std::unique_ptr<testsupport::FakeServices> fake;
    std::string base;
    engine::Connection heard, heardFull;
    std::vector<engine::Table> answers, fullAnswers;
};

}  // namespace adstest
