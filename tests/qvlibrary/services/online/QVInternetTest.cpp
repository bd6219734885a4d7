// The connectivity probe over real HTTP to a loopback server: the answer, the callers waiting for
// it in the order they asked, the answer following the network during the run, and the web
// pop-up's grey stand-in under the simulator flag.

#include "qvlibrary/services/QVInternet.h"

#include "OnlineFixture.h"
#include "engine/display/Shapes.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVConfigRegistry.h"

namespace {

using engine::Table;

// The tests load the module, pump frames until the probe is answered, and check both the stored
// answer and the callbacks that depended on it. The answer is empty until the first probe ends,
// and callbacks given before then are queued. It is process-wide state, as is the pop-up wrapper
// that load installs, so reset runs before the base teardown and wherever a test needs a new first
// probe.
class QVInternet : public onlinetest::OnlineFixture {
  protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        server->on("GET", "/", {.body = "<html>home</html>", .contentType = "text/html"});
        qv::setQVConfig(qv::QVInternet::kConfigName, Table{{"url", server->url("/")}});
    }
    void TearDown() override {
        qv::QVInternet::reset();
        OnlineFixture::TearDown();
    }
    // Keeps what each caller was told, in the order told.
    std::function<void()> say(const std::string& what) {
        return [this, what] { heard.push_back(what); };
    }
    std::vector<std::string> heard;
};

TEST_F(QVInternet, CallersBeforeTheAnswerWaitForItInTheOrderTheyAsked) {
    qv::QVInternet::load();
    // The answer is an optional: this checks that it is empty, which means not yet known, and not
    // that it is a no.
    EXPECT_FALSE(qv::internet());
    EXPECT_EQ(qv::executeIfInternet(say("first up"), say("first down")), std::nullopt);
    EXPECT_EQ(qv::executeIfInternet(say("second up"), say("second down")), std::nullopt);
    EXPECT_TRUE(heard.empty());

    ASSERT_TRUE(waitFor([] { return qv::internet().has_value(); }));
    EXPECT_EQ(qv::internet(), true);
    // Each caller gets only the branch that fits the answer, and its other callback is dropped.
    EXPECT_EQ(heard, (std::vector<std::string>{"first up", "second up"}));
    // Once the answer is known, the callback runs inside the call and the return value is the
    // answer itself.
    EXPECT_EQ(qv::executeIfInternet(say("now up"), say("now down")), true);
    EXPECT_EQ(heard.back(), "now up");
    ASSERT_EQ(server->requestCount(), 1u);
    EXPECT_EQ(server->requests()[0].method, "GET");
    qv::QVInternet::load();  // once a run
    EXPECT_EQ(server->requestCount(), 1u);
}

TEST_F(QVInternet, AFailedProbeAnswersNoAtOnce) {
    // The server does respond here, yet an error status still counts as having no connection.
    for (int status : {500, 404}) {
        SCOPED_TRACE(status);
        qv::QVInternet::reset();
        heard.clear();
        server->on("GET", "/", {.status = status});
        qv::QVInternet::load();
        // Asked before the answer, this caller waits and adds the first "down"; the call after the
        // answer adds the second at once.
        qv::executeIfInternet(say("up"), say("down"));
        ASSERT_TRUE(waitFor([] { return qv::internet().has_value(); }));
        EXPECT_EQ(qv::internet(), false);
        EXPECT_EQ(qv::executeIfInternet(say("up"), say("down")), false);
        EXPECT_EQ(heard, (std::vector<std::string>{"down", "down"}));
    }

    qv::QVInternet::reset();
    qv::setQVConfig(qv::QVInternet::kConfigName, Table{{"url", "https://www.example.invalid/"}});
    engine::log::Capture log;
    qv::QVInternet::load();
    // No frames are pumped between load and this check, so the answer must be set by the time load
    // returns.
    EXPECT_EQ(qv::internet(), false) << "no usable probe: nothing waits for one";
    EXPECT_TRUE(log.contains("WARNING : QVInternet : service - off"));
}

TEST_F(QVInternet, TheAnswerFollowsTheNetworkDuringTheRun) {
    qv::QVInternet::load();
    ASSERT_TRUE(waitFor([] { return qv::internet() == true; }));

    // Going offline changes the answer without a request. The server therefore counts 1 so far, 2
    // after the return online and 3 after the resume.
    engine::net::http().setOffline(true);
    ASSERT_TRUE(waitFor([] { return qv::internet() == false; }));
    EXPECT_EQ(qv::executeIfInternet(say("up"), say("down")), false);

    engine::net::http().setOffline(false);  // back: a new probe
    ASSERT_TRUE(waitFor([] { return qv::internet() == true; }));
    EXPECT_EQ(server->requestCount(), 2u);

    // The failing status is set before the resume, because resuming is what starts the next probe.
    server->on("GET", "/", {.status = 503});
    engine::runtime().suspend();
    engine::runtime().resume();  // the network may have changed while away
    ASSERT_TRUE(waitFor([] { return qv::internet() == false; }));
    EXPECT_EQ(server->requestCount(), 3u);
}

TEST_F(QVInternet, TheSimulatorShowsAGreyRectangleInThePagesFrame) {
    qv::QVInternet::load();
    // After load the global pop-up is a wrapper around the recording one, which oldWebPopup still
    // returns.
    auto& wrapped = engine::native::webPopup();
    ASSERT_EQ(qv::QVInternet::oldWebPopup(), &*popup);
    const engine::native::WebPopupParams page{
        .x = 10, .y = 44, .width = 300, .height = 400, .url = "https://games.test/"};

    wrapped.show(page);  // the platform's own
    EXPECT_EQ(popup->shown().size(), 1u);
    EXPECT_EQ(stage->numChildren(), 0u);
    wrapped.cancel();
    EXPECT_EQ(popup->cancelCount(), 1u);

    // The flag is read on each show, so the wrapper obtained earlier changes its behaviour at
    // once.
    qv::simulator() = true;
    wrapped.show(page);
    EXPECT_EQ(popup->shown().size(), 1u);
    ASSERT_EQ(stage->numChildren(), 1u);
    auto rect = std::dynamic_pointer_cast<engine::Rect>(stage->child(0));
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->fill, (engine::Color{100, 100, 100, 255}));
    const auto b = rect->contentBounds();
    // The page's x and y are its top left corner, so the rectangle's bounds, not its centre, have
    // to match them.
    EXPECT_DOUBLE_EQ(b.xMin, 10);
    EXPECT_DOUBLE_EQ(b.yMin, 44);
    EXPECT_DOUBLE_EQ(b.width(), 300);
    EXPECT_DOUBLE_EQ(b.height(), 400);
    EXPECT_TRUE(wrapped.isShowing());
    wrapped.cancel();
    EXPECT_EQ(stage->numChildren(), 0u);
    EXPECT_EQ(popup->cancelCount(), 1u) << "the rectangle went, not the platform's page";

    qv::QVInternet::reset();
    // The pop-up is asked for again, as the wrapped reference belongs to the time before the
    // reset.
    EXPECT_EQ(&engine::native::webPopup(), &*popup) << "the platform's pop-up is back";
}

}  // namespace
