// Screen geometry at several window shapes, the image variant chosen for a screen's scale, the
// random seed, and the platform facts with their overrides.

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/display/ContentScaling.h"
#include "qvlibrary/core/QVDevices.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVUtil.h"

namespace {

// Checks values the library works out from its surroundings: the visible screen from the window,
// the image variant from the screen's scale, the random seed from the clock, and the platform
// facts from a name or an override. The screen cases compute a result from an explicit scaling,
// without the display. The others change global state through a load call and read it back through
// accessors, so the order is set, load, read. Several tests end by loading plain values again for
// those that follow.
TEST(QVScreenDimensions, VisibleScreenAtWindowShapes) {
    struct Case {
        int w, h;
        double screenX, screenY, screenWidth, screenHeight;
    };
    // The display may put the letterbox on whole pixels, so margins hold within half a point.
    const Case cases[] = {
        {320, 480, 0, 0, 320, 480},
        {640, 960, 0, 0, 320, 480},
        {768, 1024, -20, 0, 360, 480},                   // a tablet: room left and right
        {1080, 1920, 0, -44.4444444, 320, 568.8888889},  // a tall phone: room above and below
        {960, 480, -320, 0, 960, 480},
    };
    // The smaller of width / 320 and height / 480 is the scale, and the other direction gets the
    // spare room. For 960x480 the scale is 1, so 640 points are left over and the screen starts at
    // -320.
    for (const Case& c : cases) {
        const auto scaling = engine::ContentScaling::compute(c.w, c.h);
        auto d = qv::computeScreenDimensions(scaling);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_DOUBLE_EQ(d.centerX, 160);
        EXPECT_DOUBLE_EQ(d.centerY, 240);
        EXPECT_DOUBLE_EQ(d.screenX, scaling.screenX());
        EXPECT_DOUBLE_EQ(d.screenY, scaling.screenY());
        EXPECT_NEAR(d.screenX, c.screenX, 0.5);
        EXPECT_NEAR(d.screenY, c.screenY, 0.5);
        // Twice the tolerance of the margins, since the width contains both of them.
        EXPECT_NEAR(d.screenWidth, c.screenWidth, 1);
        EXPECT_NEAR(d.screenHeight, c.screenHeight, 1);
        // The visible screen is centred on the content: equal room on both sides.
        EXPECT_DOUBLE_EQ(d.screenWidth, 320 - 2 * d.screenX);
        EXPECT_DOUBLE_EQ(d.screenHeight, 480 - 2 * d.screenY);
        EXPECT_DOUBLE_EQ(d.screenLeft, d.screenX);
        EXPECT_DOUBLE_EQ(d.screenTop, d.screenY);
        EXPECT_DOUBLE_EQ(d.screenRight, d.screenX + d.screenWidth);
        EXPECT_DOUBLE_EQ(d.screenBottom, d.screenY + d.screenHeight);
        // These stay at the design size for all window shapes, while `contentWidth` below reports
        // the visible width, 360 on the tablet.
        EXPECT_DOUBLE_EQ(d.oldContentWidth, 320);
        EXPECT_DOUBLE_EQ(d.oldContentHeight, 480);
    }
    qv::loadScreenDimensions(engine::ContentScaling::compute(768, 1024));
    EXPECT_NEAR(qv::contentWidth(), 360, 1);
    EXPECT_DOUBLE_EQ(qv::contentWidth(), qv::screenWidth());
    EXPECT_DOUBLE_EQ(qv::contentHeight(), 480);
    // The loaded dimensions are global, so the plain 320x480 screen is put back.
    qv::loadScreenDimensions(engine::ContentScaling::compute(320, 480));
}

TEST(QVUtil, ImageVariantFollowsTheScreenScale) {
    struct Case {
        double scale;
        const char* suffix;
        double factor;
    };
    // A threshold belongs to its variant: 1.49 still uses the plain images and 1.5 is the first to
    // use "-ipad". Scales below 1 get the plain images too.
    for (const Case& c : {Case{1, "", 1}, Case{0.5, "", 1}, Case{1.49, "", 1}, Case{1.5, "-ipad", 0.5},
                          Case{2, "-ipad", 0.5}, Case{3.99, "-ipad", 0.5}, Case{4.2667, "-ipadhd", 0.25}}) {
        qv::loadUtil({.deviceScale = c.scale, .seed = 1});
        EXPECT_EQ(qv::imageSuffix(), c.suffix) << c.scale;
        EXPECT_DOUBLE_EQ(qv::imageScaleFactor(), c.factor) << c.scale;
    }
    // Without a variant table there is no suffix.
    qv::loadUtil({.content = {.variants = {}}, .deviceScale = 4, .seed = 1});
    // Even a scale of 4 cannot select a suffix from an empty table, and the factor stays 1.
    EXPECT_EQ(qv::imageSuffix(), "");
    EXPECT_DOUBLE_EQ(qv::imageScaleFactor(), 1);
    qv::loadUtil({.deviceScale = 1, .seed = 1});
}

TEST(QVUtil, LoadSeedsTheGeneratorFromTheWallClockAndDropsThreeDraws) {
    engine::FixedWallClock wall(1'700'000'123);
    // Installed before the load, because a load without a seed reads the time at that moment.
    engine::setWallClock(&wall);
    qv::loadUtil({.deviceScale = 1});
    const auto fromClock = engine::random().next();
    // The clock is a local variable, so the engine must not keep a pointer to it after the test.
    engine::setWallClock(nullptr);

    // A second generator with the same seed drops three draws by hand; its fourth must equal the
    // first one handed out after the load.
    engine::Random expected(1'700'000'123);
    for (int i = 0; i < 3; ++i) expected.next();
    EXPECT_EQ(fromClock, expected.next());

    qv::loadUtil({.deviceScale = 1, .seed = 42});
    const auto a = engine::random().next();
    // Each load seeds again, so the same seed gives the same first draw whatever was drawn in
    // between.
    qv::loadUtil({.deviceScale = 1, .seed = 42});
    EXPECT_EQ(engine::random().next(), a);
}

TEST(QVDevices, PlatformFactsAndOverrides) {
    struct Case {
        const char* override;
        const char* name;
        bool android, ios, iPad;
    };
    // The "ipad" override sets both the ios and the iPad flag, and shares its name with "ios". The
    // empty override stands last: it expects the real system, which must be Linux for this test,
    // and leaves no override behind.
    for (const Case& c :
         {Case{"android", "android", true, false, false}, Case{"ios", "iphone os", false, true, false},
          Case{"ipad", "iphone os", false, true, true}, Case{"", "linux", false, false, false}}) {
        ASSERT_TRUE(qv::setPlatformOverride(c.override));
        // An override takes effect when the devices are loaded, so the facts must be read after
        // this call.
        qv::loadDevices();
        const auto& p = qv::platform();
        SCOPED_TRACE(c.override);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.android, c.android);
        EXPECT_EQ(p.ios, c.ios);
        EXPECT_EQ(p.iPad, c.iPad);
        EXPECT_FALSE(p.win);
        EXPECT_FALSE(p.mac);
    }
    // An unknown name is refused and the previous setting, here none, stays in force.
    EXPECT_FALSE(qv::setPlatformOverride("symbian"));
    qv::loadDevices();
    EXPECT_EQ(qv::platform().name, "linux");

    // The system's own names, in any case.
    EXPECT_TRUE(qv::platformFactsFor("Win", "").win);
    EXPECT_TRUE(qv::platformFactsFor("Mac OS X", "").mac);
    EXPECT_TRUE(qv::platformFactsFor("iPhone OS", "iPad").iPad);
    // The model must match in full; a name that merely begins with "iPad" does not count.
    EXPECT_FALSE(qv::platformFactsFor("iPhone OS", "iPad mini").iPad);
}

}  // namespace
