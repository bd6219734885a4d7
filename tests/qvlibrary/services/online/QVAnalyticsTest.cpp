// Analytics start-up: the platform's service started once with this platform's key.

#include "qvlibrary/services/QVAnalytics.h"

#include "OnlineFixture.h"
#include "qvlibrary/core/QVConfigRegistry.h"

namespace {

// The test loads the module under each platform override and compares the keys the recording
// service was started with. The load state outlives a test, so reset runs between platforms and
// before the base teardown; otherwise the next load would count as a repeat.
class QVAnalytics : public onlinetest::OnlineFixture {
  protected:
    void TearDown() override {
        qv::QVAnalytics::reset();
        OnlineFixture::TearDown();
    }
};

TEST_F(QVAnalytics, StartsOnceWithTheKeyOfThePlatform) {
    qv::setQVConfig(qv::QVAnalytics::kConfigName,
                    engine::Table{{"iOS", "IIIIIIIIIIIIIIIIIIII"}, {"android", "AAAAAAAAAAAAAAAAAAAA"}});
    for (const char* platform : {"android", "ios", "ipad", ""}) {
        SCOPED_TRACE(platform);
        analytics->clear();
        qv::QVAnalytics::reset();
        pretend(platform);
        qv::QVAnalytics::load();
        // The repeat must leave no trace, as the list below holds exactly one key. Only android
        // has its own entry expected; the other platforms share the iOS one.
        qv::QVAnalytics::load();
        EXPECT_EQ(analytics->keys(),
                  std::vector<std::string>{platform == std::string("android") ? "AAAAAAAAAAAAAAAAAAAA"
                                                                              : "IIIIIIIIIIIIIIIIIIII"});
    }
    qv::analytics().logEvent("ScreenSettings");
    EXPECT_EQ(analytics->names(), std::vector<std::string>{"ScreenSettings"});

    qv::QVAnalytics::reset();
    qv::removeQVConfig(qv::QVAnalytics::kConfigName);
    analytics->clear();
    engine::log::Capture log;
    // With its config removed, load warns but still starts the service.
    qv::QVAnalytics::load();
    EXPECT_TRUE(log.contains("WARNING : QVAnalytics : load - configQVAnalytics not found!"));
    EXPECT_EQ(analytics->keys(), std::vector<std::string>{""});
}

}  // namespace
