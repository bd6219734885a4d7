// 1,000, 10,000 and 100,000 live tweens stepped per frame by the library's tween engine (through
// the runtime's frame, as in the game), beside tweeny stepping as many tweens in the same run: the
// same easing of the same two scales over the same time, written to display objects of the same
// kind, one frame of each side after the other. The benchmark's time is ours; the counters give
// both per frame and their ratio, and each run prints one line "ratio_qv_to_tweeny_N=X".

#include <chrono>
#include <cstdint>  // tweeny's headers use fixed-width integers without including them
#include <cstdio>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include "engine/display/Shapes.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVTransitionImproved.h"

namespace {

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
    const auto tweenCount = static_cast<size_t>(state.range(0));
    engine::Runtime::reset();
    qv::QVTransitionImproved::cancelAll();

    std::vector<std::shared_ptr<engine::Rect>> ours, theirs;
    std::vector<qv::TweenRef> tweens;
    std::vector<Tweeny> references;
    ours.reserve(tweenCount);
    theirs.reserve(tweenCount);
    tweens.reserve(tweenCount);
    references.reserve(tweenCount);
    // Made side by side, as a game makes its objects over time, so that neither side's objects lie
    // packed in memory where the other's are spread.
    for (size_t i = 0; i < tweenCount; ++i) {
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

    // Both sides moved their objects the same way.
    const double ourScale = ours.back()->xScale, theirScale = theirs.back()->xScale;
    if (qv::QVTransitionImproved::runningCount() != tweenCount)
        state.SkipWithError("tweens ended during the run");
    else if (ourScale <= 1 || theirScale <= 1 || ourScale - theirScale > 1e-3 || theirScale - ourScale > 1e-3)
        state.SkipWithError("the two sides did not tween alike");
    const double frames = static_cast<double>(state.iterations());
    const double ratio = theirsSeconds > 0 ? oursSeconds / theirsSeconds : 0;
    state.counters["tweens"] = static_cast<double>(tweenCount);
    state.counters["qv_ms_per_frame"] = oursSeconds * 1000 / frames;
    state.counters["tweeny_ms_per_frame"] = theirsSeconds * 1000 / frames;
    state.counters["ratio_qv_to_tweeny"] = ratio;
    std::printf("ratio_qv_to_tweeny_%zu=%.3f\n", tweenCount, ratio);
    std::fflush(stdout);
    qv::QVTransitionImproved::cancelAll();
}

BENCHMARK(BM_TweenStep)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond);

}  // namespace
