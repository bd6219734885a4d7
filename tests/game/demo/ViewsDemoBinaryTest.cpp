// The views demo seen from outside: the real binary runs a script whose two fingers pinch the
// map open, and the screenshots before and after show the map's bottom slider shorter by the zoom.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/RunBinary.h"

namespace fs = std::filesystem;

namespace {

testsupport::GameRun plimmets(const std::string& args) {
    return testsupport::runCommand(std::string(PLIMMETS_BINARY_DIR) + "/plimmets " + args);
}

// The longest run of slider grey (75, 75, 75) along a row of the picture.
int sliderRun(const fs::path& png, int row) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    int best = 0, run = 0;
    for (int x = 0; x < s->w; ++x) {
        uint32_t p = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + row * s->pitch)[x];
        int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        bool grey = std::abs(r - 75) < 6 && std::abs(g - 75) < 6 && std::abs(b - 75) < 6;
        run = grey ? run + 1 : 0;
        best = std::max(best, run);
    }
    SDL_FreeSurface(s);
    return best;
}

// How many pixels of the rectangle differ between two pictures of the same size.
int differingPixels(const fs::path& a, const fs::path& b, int x0, int y0, int x1, int y1) {
    SDL_Surface* la = IMG_Load(a.c_str());
    SDL_Surface* lb = IMG_Load(b.c_str());
    if (!la || !lb) return -1;
    SDL_Surface* sa = SDL_ConvertSurfaceFormat(la, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* sb = SDL_ConvertSurfaceFormat(lb, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(la);
    SDL_FreeSurface(lb);
    int differing = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            auto at = [&](SDL_Surface* s) {
                return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
            };
            differing += at(sa) != at(sb);
        }
    SDL_FreeSurface(sa);
    SDL_FreeSurface(sb);
    return differing;
}

class ViewsDemo : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plimmets-views-demo-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

}  // namespace

TEST_F(ViewsDemo, AScriptedPinchZoomsTheMap) {
    std::ofstream script(dir / "pinch.txt");
    script << "wait 100\nscreenshot " << (dir / "before.png").string() << "\n"
           << "touch began 1 122 126\ntouch began 2 162 126\nwait 20\n"
           << "touch moved 2 162 126\nwait 17\n";  // 40 apart: the distance to compare with
    // Each move 10% further apart: 21% in squared distance, one zoom step of 1.05.
    for (int k = 1; k <= 6; ++k)
        script << "touch moved 2 " << 122 + 40 * std::pow(1.1, k) << " 126\nwait 17\n";
    script << "touch ended 1 122 126\ntouch ended 2 193 126\nwait 100\n"
           << "screenshot " << (dir / "after.png").string() << "\nquit\n";
    script.close();

    auto run = plimmets("--headless --window 1 --demo views --documents '" + dir.string() + "' --script '" +
                        (dir / "pinch.txt").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Map Scroll"), std::string::npos) << run.output;
    // The bottom bar's middle row: the slider shows 290 of 1344 points of the map's width.
    int before = sliderRun(dir / "before.png", 234), after = sliderRun(dir / "after.png", 234);
    EXPECT_NEAR(before, 290.0 * 290 / 1344, 3);
    EXPECT_NEAR(after, before / std::pow(1.05, 6), 3);
}

TEST_F(ViewsDemo, ADragBelongsToTheViewItBeganOn) {
    // y 420 lies between the list's third and fourth rows; each drag goes up past the map's
    // window and is let go over the map.
    std::ofstream script(dir / "drags.txt");
    script << "wait 100\nscreenshot " << (dir / "0.png").string() << "\n";
    for (int drag = 1; drag <= 2; ++drag)
        script << "drag 160 420 160 100 500\nwait 2000\nscreenshot "
               << (dir / (std::to_string(drag) + ".png")).string() << "\n";
    script << "quit\n";
    script.close();

    auto run = plimmets("--headless --window 1 --demo views --documents '" + dir.string() + "' --script '" +
                        (dir / "drags.txt").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* shot : {"1.png", "2.png"}) {
        const fs::path before = dir / (shot[0] == '1' ? "0.png" : "1.png");
        // The map's window (7..297 x 26..226) with its bars stays as it was; the list below moved.
        EXPECT_EQ(differingPixels(before, dir / shot, 0, 20, 320, 236), 0) << shot;
        EXPECT_GT(differingPixels(before, dir / shot, 0, 245, 320, 480), 5000) << shot;
    }
}

TEST_F(ViewsDemo, AnUnknownDemoIsRefused) {
    auto run = plimmets("--headless --frames 1 --demo nothing --documents '" + dir.string() + "'");
    EXPECT_EQ(WEXITSTATUS(run.status), 2);
    EXPECT_NE(run.output.find("there is no demo 'nothing'"), std::string::npos) << run.output;
}
