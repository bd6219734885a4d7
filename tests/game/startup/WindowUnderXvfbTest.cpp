// The first screen drawn in a real window (under Xvfb) and headless looks the same.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/Xvfb.h"

namespace fs = std::filesystem;

namespace {

struct Surface {
    SDL_Surface* s = nullptr;
    explicit Surface(const fs::path& p) {
        if (SDL_Surface* raw = IMG_Load(p.c_str())) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Surface() { SDL_FreeSurface(s); }
    uint32_t at(int x, int y) const {
        return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
    }
};

}  // namespace

TEST(WindowUnderXvfb, DrawsTheFirstScreenAsHeadlessDoes) {
    testsupport::Xvfb x;
    if (x.display().empty()) GTEST_SKIP() << "Xvfb is not installed";
    testsupport::TempDir tmp("plimmets-xvfb");
    ASSERT_TRUE(tmp);
    const fs::path dir = tmp.path();
    const std::string game = std::string(PLIMMETS_BINARY_DIR) +
                             "/plimmets --frames 1 --seed 3 --window 2 --documents '" + dir.string() +
                             "' --temporary '" + (dir / "temporary").string() + "' ";
    // SDL's X11 and D-Bus start-up keeps a few bytes for the life of the process; that is not ours
    // to report (the headless runs check our own memory).
    const std::string env = "env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 DISPLAY=" + x.display() + " ";
    ASSERT_EQ(
        std::system(
            (env + game + "--screenshot '" + (dir / "window.png").string() + "' >/dev/null 2>&1").c_str()),
        0);
    ASSERT_EQ(std::system(
                  (game + "--headless --screenshot '" + (dir / "headless.png").string() + "' >/dev/null 2>&1")
                      .c_str()),
              0);

    Surface window(dir / "window.png"), headless(dir / "headless.png");
    ASSERT_TRUE(window.s && headless.s);
    ASSERT_EQ(window.s->w, 640);
    ASSERT_EQ(window.s->h, 960);
    ASSERT_EQ(headless.s->w, window.s->w);
    ASSERT_EQ(headless.s->h, window.s->h);
    // The window's renderer filters scaled images and smooths edges where the software renderer does
    // not, so the pictures are compared as 8 x 8 blocks of average colour.
    constexpr int kBlock = 8;
    int differing = 0, blocks = 0;
    for (int by = 0; by + kBlock <= window.s->h; by += kBlock)
        for (int bx = 0; bx + kBlock <= window.s->w; bx += kBlock, ++blocks) {
            int worst = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                int a = 0, b = 0;
                for (int y = by; y < by + kBlock; ++y)
                    for (int x = bx; x < bx + kBlock; ++x) {
                        a += (window.at(x, y) >> shift) & 0xff;
                        b += (headless.at(x, y) >> shift) & 0xff;
                    }
                worst = std::max(worst, std::abs(a - b) / (kBlock * kBlock));
            }
            if (worst > 16) ++differing;
        }
    // Beyond edges, only what breathes on real time in the window (the buttons, the logo) may stand
    // elsewhere; a missing layer, a wrong scale or a shifted letterbox differs far more.
    EXPECT_LT(differing, blocks / 6) << differing << " of " << blocks << " blocks differ";
}
