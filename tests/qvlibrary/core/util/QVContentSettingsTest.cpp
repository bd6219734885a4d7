// The engine's content settings taken from a game's contentSettings table.

#include "qvlibrary/core/QVContentSettings.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

using engine::Table;

TEST(QVContentSettings, TheGamesTableIsWhatTheDisplayDrawsBy) {
    Table content{{"width", 320},       {"height", 480},      {"scale", "letterbox"},
                  {"xAlign", "center"}, {"yAlign", "center"}, {"fps", 60}};
    // Written in any order; the variants come out from the smallest scale up.
    content.set("imageSuffix", Table{{"-ipadhd", 4}, {"-ipad", 1.5}});
    content.set("imageFactor", Table{{"-ipad", 2}, {"-ipadhd", 4}});
    engine::log::Capture log;
    auto settings = qv::contentSettingsFromTable(Table{{"content", content}});
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(settings.width, 320);
    EXPECT_EQ(settings.height, 480);
    ASSERT_EQ(settings.variants.size(), 2u);
    EXPECT_EQ(settings.variants[0].suffix, "-ipad");
    EXPECT_EQ(settings.variants[0].minScale, 1.5);
    EXPECT_EQ(settings.variants[0].factor, 2);
    EXPECT_EQ(settings.variants[1].suffix, "-ipadhd");
    EXPECT_EQ(engine::chooseImageVariant(2, settings).suffix, "-ipad");

    // What the engine does not do is said and left; what is out of shape keeps the default.
    Table other{{"width", -5}, {"height", "tall"}, {"scale", "zoomEven"}, {"fps", 30}};
    auto fallback = qv::contentSettingsFromTable(Table{{"content", other}});
    EXPECT_EQ(fallback.width, 320);
    EXPECT_EQ(fallback.height, 480);
    EXPECT_EQ(fallback.variants.size(), engine::ContentSettings().variants.size());
    EXPECT_EQ(log.warnings().size(), 2u);
    EXPECT_TRUE(log.contains("content.scale - only \"letterbox\" is supported"));
}
