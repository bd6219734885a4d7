// Hostile web pages in the game's own web pop-up: each is shown as a banner would show it (the
// same page again at every rotation) on the headless backend, and the worst frame is reported
// (showing the page counts as part of its frame), with the process's peak resident memory. Run
// one at a time to read its memory: `plimmets_bench --benchmark_filter=WebPage/image`.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/backend/Backend.h"
#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "engine/native/InGameWebPopup.h"
#include "engine/native/NativeLayer.h"
#include "engine/runtime/Runtime.h"
#include "tests/engine/native/ZeroPng.h"

namespace {

using Clock = std::chrono::steady_clock;

// An n of 0 gives an empty string. The full size is reserved first, so pages of over a million
// characters are built without regrowing the buffer.
std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Shows the page `rotations` times in a 320 x 50 banner (or the whole screen) and runs a few
// frames after each; the worst of those frames.
double worstFrame(const std::string& html, int rotations, double height,
                  const std::filesystem::path& folder) {
    // The display, runtime and router are shared by the whole process, so they are reset before
    // the new backend exists. Otherwise one page's run would start with state left by the page
    // before it.
    engine::display().reset();
    engine::Runtime::reset();
    engine::input::router().reset();
    auto backend = engine::Backend::create({.headless = true, .windowWidth = 640, .windowHeight = 960});
    engine::input::router().setRoot(backend->stageRef());
    auto layer = engine::native::NativeLayer::create(backend->stageRef());
    auto popup = engine::native::InGameWebPopup::create({.layer = layer});
    // The stream is a temporary that closes at the end of this statement, so the whole page is on
    // disk before show() is asked for it.
    std::ofstream(folder / "page.html", std::ios::binary) << html;
    double worst = 0;
    for (int r = 0; r < rotations; ++r) {
        // The clock starts before show(), so the first of the three frames carries the cost of
        // showing the page. A height of 50 puts the banner at y = 430, along the bottom edge; 480
        // puts it at 0 and fills the screen. The number after the question mark gives each
        // rotation its own address for the same file.
        auto t0 = Clock::now();
        popup->show({.x = 0,
                     .y = 480 - height,
                     .width = 320,
                     .height = height,
                     .url = "page.html?" + std::to_string(r),
                     .baseFolder = folder.string(),
                     .hasBackground = false});
        for (int f = 0; f < 3; ++f) {
            engine::runtime().advanceFrames(1);
            backend->drawFrame();
            worst = std::max(worst, msSince(t0));
            // Restarting here makes the next frame count alone. With 5 rotations, 15 frames are
            // compared and 5 of them include a show().
            t0 = Clock::now();
        }
    }
    // Teardown runs against the order of creation: the popup was given the layer, and the layer
    // and router were given the backend's stage, so the backend goes after all three.
    popup.reset();
    layer.reset();
    engine::input::router().reset();
    backend.reset();
    engine::display().reset();
    return worst;
}

// On Linux ru_maxrss is in kilobytes, hence the division by 1024. It is a high-water mark for the
// whole process and never falls, so a benchmark that ran earlier can set the figure.
void report(benchmark::State& state, double worstMs) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["worst_frame_ms"] = worstMs;
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024;
}

// The process id in the folder name keeps two simultaneous runs apart. The optional callback adds
// files beside page.html once, before the timed loop.
void run(benchmark::State& state, const std::string& html, int rotations, double height,
         const std::function<void(const std::filesystem::path&)>& files = nullptr) {
    auto folder =
        std::filesystem::temp_directory_path() / ("plimmets-webbench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    if (files) files(folder);
    double worst = 0;
    // The library's own time covers building and tearing down the world as well; the frame cost is
    // in the worst_frame_ms counter.
    for (auto _ : state) worst = std::max(worst, worstFrame(html, rotations, height, folder));
    report(state, worst);
    std::filesystem::remove_all(folder);
}

// No div is closed, so 500,000 characters nest 100,000 levels deep.
const std::string kDeep = repeat("<div>", 100000);

void deepAfter(benchmark::State& state, const std::string& prefix) {
    run(state, prefix + kDeep, 1, 480);
}

}  // namespace

// In HTML this comment is already closed, as is the longer one below. The divs after it are
// therefore real elements, though a scan for a later closing mark would take them for comment
// text.
BENCHMARK_CAPTURE(deepAfter, comment_short, std::string("<!-->"))
    ->Name("WebPage/deep/comment_short")
    ->Iterations(1);
BENCHMARK_CAPTURE(deepAfter, comment_dash, std::string("<!--->"))
    ->Name("WebPage/deep/comment_dash")
    ->Iterations(1);
// Inside svg a self-closing script ends at once, so what follows is markup and not script text.
BENCHMARK_CAPTURE(deepAfter, svg_script, std::string("<svg><script/>"))
    ->Name("WebPage/deep/svg_script")
    ->Iterations(1);
// An svg title holds markup, unlike the HTML title, whose content is plain text.
BENCHMARK_CAPTURE(deepAfter, svg_title, std::string("<svg><title>"))
    ->Name("WebPage/deep/svg_title")
    ->Iterations(1);

static void WebPageImage(benchmark::State& state) {
    run(state, "<html><body><img src='huge.png'></body></html>", 1, 480,
        [](const std::filesystem::path& dir) {
            // A page with one short tag refers to 256 million pixels, about 1 GB at four bytes
            // each.
            std::ofstream(dir / "huge.png", std::ios::binary) << zeropng::png(16000, 16000);
        });
}
BENCHMARK(WebPageImage)->Name("WebPage/image16000")->Iterations(1)->Unit(benchmark::kMillisecond);

static void WebPageBanner10k(benchmark::State& state) {
    run(state, "<html><body style='margin:0'>" + repeat("<div>ad</div>", 10000) + "</body></html>", 5, 50);
}
BENCHMARK(WebPageBanner10k)->Name("WebPage/banner10000")->Iterations(1)->Unit(benchmark::kMillisecond);

// Inline elements all share one flow of text, unlike the stacked blocks of the banner page.
static void WebPageSpans100k(benchmark::State& state) {
    run(state, "<html><body>" + repeat("<span>x</span>", 100000) + "</body></html>", 3, 50);
}
BENCHMARK(WebPageSpans100k)->Name("WebPage/spans100000")->Iterations(1)->Unit(benchmark::kMillisecond);

static void WebPageFontSize(benchmark::State& state) {
    run(state, "<html><body><p style='font-size:100000px'>Huge</p></body></html>", 1, 480);
}
BENCHMARK(WebPageFontSize)->Name("WebPage/fontsize100000")->Iterations(1)->Unit(benchmark::kMillisecond);

// An everyday page of 30 rows, with scores from 10000 down to 7100, to read the hostile ones
// against.
static void WebPageOrdinary(benchmark::State& state) {
    std::string rows;
    for (int i = 0; i < 30; ++i)
        rows += "<tr><td class=rank>" + std::to_string(i + 1) + "</td><td>Player " + std::to_string(i) +
                "</td><td class=score>" + std::to_string(10000 - i * 100) + "</td></tr>";
    run(state,
        "<html><head><style>td{padding:4px} .score{text-align:right}</style></head><body><h1>Scores</h1>"
        "<table>" +
            rows + "</table></body></html>",
        3, 480);
}
BENCHMARK(WebPageOrdinary)
    ->Name("WebPage/ordinary_leaderboard")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Pages at the limits of what is laid out, and just past them: what the check itself may cost.
static void WebPageLimits(benchmark::State& state, const std::string& html) {
    run(state, html, 3, 480);
}
// 1,500 open tags of 3 characters plus 35,500 letters make exactly 40,000 characters.
BENCHMARK_CAPTURE(WebPageLimits, parse_work, repeat("<b>", 1500) + std::string(35500, 'x'))
    ->Name("WebPage/limit/parse_work")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WebPageLimits, boxes, "<p>" + repeat("word ", 1990))
    ->Name("WebPage/limit/boxes3980")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Each table opens inside the cell of the one before, so the eighth lies within seven others.
BENCHMARK_CAPTURE(WebPageLimits, tables, repeat("<table><tr><td>", 8) + "cell")
    ->Name("WebPage/limit/tables8")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WebPageLimits, deep, repeat("<div>", 250) + "deep")
    ->Name("WebPage/limit/depth250")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WebPageLimits, deep5000, "<!-->" + repeat("<b>", 2000))
    ->Name("WebPage/limit/refused_depth2000")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Each paragraph closes the one before, but the unclosed b elements must be reopened in the new
// one. The distinct ids matter: HTML keeps at most three identical open formatting elements. So
// 3,000 paragraphs times 200 gives 600,000 elements from under 14,000 characters.
BENCHMARK_CAPTURE(WebPageLimits, misnested,
                  [] {
                      std::string page = "<p>";
                      for (int i = 0; i < 200; ++i) page += "<b id=" + std::to_string(i) + ">";
                      return page + repeat("<p>x", 3000);
                  }())
    ->Name("WebPage/limit/refused_misnested")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
