// A gallery of every frame of every sheet, drawn by the engine headless at window scales 1, 2 and
// 4 (so through the "", "-ipad" and "-ipadhd" variants), written under <build>/gallery/ for review.
// Every frame must come out at the same size in points in every variant.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/display/Display.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/QVUtil.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct Sheet {
    const char* image;
    const char* description;
};

const Sheet kSheets[] = {
    {"assets/General/General.png", "assets.General.General"},
    {"assets/General/Coins.png", "assets.General.Coins"},
    {"assets/ScreenGame/Blocks-sheet.png", "assets.ScreenGame.Blocks-sheet"},
    {"assets/ScreenGame/Game-sheet.png", "assets.ScreenGame.Game-sheet"},
    {"assets/ScreenLevelSelection/LevelSelection-sheet.png",
     "assets.ScreenLevelSelection.LevelSelection-sheet"},
    {"assets/ScreenShopSelection/ShopSelection-sheet.png", "assets.ScreenShopSelection.ShopSelection-sheet"},
    {"assets/ScreenTutorial/Tutorial-sheet.png", "assets.ScreenTutorial.Tutorial-sheet"},
};

// Lays frames out left to right in rows on 320 x 480 pages, each with its name under it.
class Pages {
  public:
    Pages(Backend& backend, std::string prefix) : backend_(backend), prefix_(std::move(prefix)) { newPage(); }

    void add(const std::shared_ptr<Image>& image, const std::string& name) {
        double w = image->width(), h = image->height();
        double fit = std::min({1.0, (kWidth - 2 * kGap) / w, (kHeight - 2 * kGap - kLabel) / h});
        double cw = std::max(w * fit, 40.0), ch = h * fit + kLabel;
        if (x_ + cw > kWidth - kGap) x_ = kGap, y_ += rowHeight_ + kGap, rowHeight_ = 0;
        if (y_ + ch > kHeight - kGap) flush(), newPage();
        image->xScale = image->yScale = fit;
        image->setReferencePoint(ReferencePoint::topLeft);
        image->x = x_;
        image->y = y_;
        page_->insert(image);
        auto label =
            Text::create({.text = name, .font = kSystemFont, .size = 6, .color = {255, 255, 255, 255}});
        label->setReferencePoint(ReferencePoint::topLeft);
        label->x = x_;
        label->y = y_ + h * fit + 1;
        page_->insert(label);
        x_ += cw + kGap;
        rowHeight_ = std::max(rowHeight_, ch);
    }

    void flush() {
        backend_.drawFrame();
        backend_.screenshot(prefix_ + "-" + std::to_string(++count_) + ".png");
        page_->removeSelf();
    }

  private:
    static constexpr double kWidth = 320, kHeight = 480, kGap = 4, kLabel = 8;
    void newPage() {
        page_ = Group::create();
        auto back =
            Rect::create({.x = 0, .y = 0, .width = kWidth, .height = kHeight, .fill = {46, 28, 74, 255}});
        back->setReferencePoint(ReferencePoint::topLeft);
        back->x = back->y = 0;
        page_->insert(back);
        backend_.stage().insert(page_);
        x_ = y_ = kGap;
        rowHeight_ = 0;
    }

    Backend& backend_;
    std::string prefix_;
    std::shared_ptr<Group> page_;
    double x_ = 0, y_ = 0, rowHeight_ = 0;
    int count_ = 0;
};

}  // namespace

TEST(SheetGallery, EveryFrameShowsAtItsSizeInPointsAtEveryScale) {
    const fs::path out = fs::path(PLIMMETS_BINARY_DIR) / "gallery";
    fs::create_directories(out);
    paths().setResources(PLIMMETS_BINARY_DIR);
    display().setResourceDirectory(PLIMMETS_BINARY_DIR);

    std::map<std::string, std::pair<double, double>> sizeAtScale1;
    for (int scale : {1, 2, 4}) {
        auto backend =
            Backend::create({.headless = true, .windowWidth = 320 * scale, .windowHeight = 480 * scale});
        ASSERT_TRUE(backend);
        qv::loadUtil({});
        const char* expected = scale == 1 ? "" : scale == 2 ? "-ipad" : "-ipadhd";
        EXPECT_EQ(qv::imageSuffix(), expected);
        for (const Sheet& s : kSheets) {
            auto [sheet, info] = qv::newImageSheet(s.image, s.description);
            ASSERT_TRUE(sheet && info) << s.description;
            EXPECT_EQ(info->suffix(), expected) << s.description;
            std::vector<std::pair<int, std::string>> frames;
            for (auto& [name, index] : info->frameIndex()) frames.emplace_back(index, name);
            std::sort(frames.begin(), frames.end());
            Pages pages(*backend,
                        (out / (std::string(s.description) + "-x" + std::to_string(scale))).string());
            for (auto& [index, name] : frames) {
                auto image = qv::imageFromImageSheet(sheet, info, name);
                ASSERT_TRUE(image) << s.description << " " << name;
                std::string key = std::string(s.description) + "/" + name;
                std::pair<double, double> size{image->width(), image->height()};
                if (scale == 1)
                    sizeAtScale1[key] = size;
                else {
                    EXPECT_LE(std::fabs(size.first - sizeAtScale1[key].first), 1.0)
                        << key << " at x" << scale;
                    EXPECT_LE(std::fabs(size.second - sizeAtScale1[key].second), 1.0)
                        << key << " at x" << scale;
                }
                pages.add(image, name);
            }
            pages.flush();
        }
    }
    EXPECT_GT(sizeAtScale1.size(), 140u);
}
