// Every frame of every sheet comes out at the same size in points in every variant: the sheets
// opened by the engine headless at window scales 1, 2 and 4. (The review program draws them.)

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "tests/game/gallery/SheetFrames.h"

using namespace engine;

TEST(SheetGallery, EveryFrameShowsAtItsSizeInPointsAtEveryScale) {
    std::map<std::string, std::pair<double, double>> sizeAtScale1;
    for (int scale : {1, 2, 4}) {
        auto backend = sheetframes::openAtScale(scale);
        ASSERT_TRUE(backend);
        const char* expected = scale == 1 ? "" : scale == 2 ? "-ipad" : "-ipadhd";
        EXPECT_EQ(qv::imageSuffix(), expected);
        for (const auto& s : sheetframes::kSheets) {
            auto [sheet, info] = qv::newImageSheet(s.image, s.description);
            ASSERT_TRUE(sheet && info) << s.description;
            EXPECT_EQ(info->suffix(), expected) << s.description;
            for (auto& [index, name] : sheetframes::framesInOrder(*info)) {
                auto image = qv::imageFromImageSheet(sheet, info, name);
                ASSERT_TRUE(image) << s.description << " " << name;
                std::string key = std::string(s.description) + "/" + name;
                std::pair<double, double> size{image->width(), image->height()};
                if (scale == 1) {
                    sizeAtScale1[key] = size;
                    continue;
                }
                EXPECT_LE(std::fabs(size.first - sizeAtScale1[key].first), 1.0) << key << " at x" << scale;
                EXPECT_LE(std::fabs(size.second - sizeAtScale1[key].second), 1.0) << key << " at x" << scale;
            }
        }
    }
    EXPECT_GT(sizeAtScale1.size(), 140u);
}
