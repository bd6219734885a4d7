// 10,000 live tweens stepped per frame by the library's tween engine (through the runtime's
// frame, as in the game), beside tweeny stepping the same 10,000 tweens in the same run. The
// benchmark's time is ours; the counters give both per frame and their ratio.

#include <chrono>
#include <cstdint>  // tweeny's headers use fixed-width integers without including them
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include "engine/display/Shapes.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/QVTransitionImproved.h"

namespace {

constexpr int kTweens = 10'000;
constexpr int kFrames = 600;         // ten seconds of frames
constexpr uint16_t kTimeMs = 60000;  // long enough that no tween ends during the run (and fits tweeny)

using Clock = std::chrono::steady_clock;
using Tweeny = tweeny::tween<double, double>;

// Each side's frame in a function of its own, so that a profiler (callgrind) counts them apart.
[[gnu::noinline]] void stepOurs() {
    engine::runtime().advanceFrames(1);
}

[[gnu::noinline]] void stepTweeny(std::vector<Tweeny>& references,
                                  std::vector<std::shared_ptr<engine::Rect>>& theirs, float stepFraction) {
    for (size_t i = 0; i < references.size(); ++i) {
        const auto& v = references[i].step(stepFraction);
        theirs[i]->xScale = v[0];
        theirs[i]->yScale = v[1];
    }
}

void BM_TweenStep(benchmark::State& state) {
    engine::Runtime::reset();
    qv::QVTransitionImproved::cancelAll();

    std::vector<std::shared_ptr<engine::Rect>> ours, theirs;
    std::vector<qv::TweenRef> tweens;
    std::vector<Tweeny> references;
    ours.reserve(kTweens);
    theirs.reserve(kTweens);
    tweens.reserve(kTweens);
    references.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        ours.push_back(engine::Rect::create({.width = 37, .height = 37}));
        theirs.push_back(engine::Rect::create({.width = 37, .height = 37}));
        // A breathing step of both scales, eased.
        tweens.push_back(qv::QVTransitionImproved::to(
            ours.back(), {.xScale = 1.1, .yScale = 0.9, .time = kTimeMs, .transition = "outQuad"}));
        references.push_back(
            tweeny::from(1.0, 1.0).to(1.1, 0.9).during(kTimeMs).via(tweeny::easing::quadraticOut));
    }

    const float stepFraction = static_cast<float>(engine::Runtime::kFrameMs / kTimeMs);
    double oursSeconds = 0, theirsSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        stepOurs();
        auto t1 = Clock::now();
        stepTweeny(references, theirs, stepFraction);
        auto t2 = Clock::now();
        double a = std::chrono::duration<double>(t1 - t0).count();
        double b = std::chrono::duration<double>(t2 - t1).count();
        oursSeconds += a;
        theirsSeconds += b;
        state.SetIterationTime(a);
        benchmark::DoNotOptimize(theirs.back()->xScale);
    }

    if (qv::QVTransitionImproved::runningCount() != static_cast<size_t>(kTweens))
        state.SkipWithError("tweens ended during the run");
    const double frames = static_cast<double>(state.iterations());
    state.counters["tweens"] = kTweens;
    state.counters["qv_ms_per_frame"] = oursSeconds * 1000 / frames;
    state.counters["tweeny_ms_per_frame"] = theirsSeconds * 1000 / frames;
    state.counters["ratio_qv_to_tweeny"] = theirsSeconds > 0 ? oursSeconds / theirsSeconds : 0;
    qv::QVTransitionImproved::cancelAll();
}

BENCHMARK(BM_TweenStep)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace
