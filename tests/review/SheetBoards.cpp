// Review boards of every frame of every sheet, drawn by the engine at window scales 1, 2 and 4 (so
// through the "", "-ipad" and "-ipadhd" variants), each frame with its name under it:
// "<description>-x<scale>-<page>" (tests/support/Review.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "tests/game/gallery/SheetFrames.h"
#include "tests/support/Review.h"

using namespace engine;

namespace {

// Lays frames out in rows, left to right, on pages of 320 by 480 points and draws each page as a
// numbered board. It keeps a reference to the backend, which must outlive it. Whoever adds the
// last frame must call flush(), since nothing draws the open page on destruction.
class Pages {
  public:
    Pages(Backend& backend, std::string prefix) : backend_(backend), prefix_(std::move(prefix)) { newPage(); }

    void add(const std::shared_ptr<Image>& image, const std::string& name) {
        double w = image->width(), h = image->height();
        // Large frames shrink to fit a page and small ones keep their size. A frame 624 wide gets
        // (320 - 8) / 624 = 0.5.
        double fit = std::min({1.0, (kWidth - 2 * kGap) / w, (kHeight - 2 * kGap - kLabel) / h});
        // A cell is at least 40 wide, to leave a tiny frame's name some room.
        double cw = std::max(w * fit, 40.0), ch = h * fit + kLabel;
        // Three cells of width 100 start at 4, 108 and 212; a fourth would start at 316 and pass
        // the right margin, so it begins a new row.
        if (x_ + cw > kWidth - kGap) x_ = kGap, y_ += rowHeight_ + kGap, rowHeight_ = 0;
        // Tested after the row break, which may have just moved y_ down. newPage() puts the
        // position back at the top left, so the frame lands on the fresh page.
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
        // The counter rises before use, so boards are numbered from 1.
        EXPECT_TRUE(testsupport::drawReviewBoard(backend_, prefix_ + "-" + std::to_string(++count_)));
        // Without this the finished page would stay on the stage under the next one.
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

TEST(SheetReview, EveryFrameAtEveryScale) {
    for (int scale : {1, 2, 4}) {
        // Each scale gets its own window, closed at the end of the loop's pass, after the sheets
        // loaded for it are gone.
        auto backend = sheetframes::openAtScale(scale);
        ASSERT_TRUE(backend);
        for (const auto& s : sheetframes::kSheets) {
            auto [sheet, info] = qv::newImageSheet(s.image, s.description);
            ASSERT_TRUE(sheet && info) << s.description;
            Pages pages(*backend, std::string(s.description) + "-x" + std::to_string(scale));
            for (auto& [index, name] : sheetframes::framesInOrder(*info)) {
                auto image = qv::imageFromImageSheet(sheet, info, name);
                ASSERT_TRUE(image) << s.description << " " << name;
                pages.add(image, name);
            }
            // Draws the last, partly filled page, which add() leaves open.
            pages.flush();
        }
    }
}
