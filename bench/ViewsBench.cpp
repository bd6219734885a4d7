// Scrolling views whose cost must not grow with what they show: a list view of 100,000 rows
// dragged up and down, and a lazily populated map group of 10,000 tiles panned under map
// scrolling, each beside the same view of 100 rows or tiles doing the same moves in the same run.
// A frame is one finger move, the runtime's frame and the drawing (headless, 320 x 480). The
// benchmark's time is the large view's frame; the counters give both views' update and frame
// times and their ratios (goal: under 1.5).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/display/Display.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/views/QVBigMapScroll.h"
#include "qvlibrary/views/QVGroupManager.h"
#include "qvlibrary/views/QVTableView.h"

namespace {

using Clock = std::chrono::steady_clock;
using Phase = engine::input::TouchPhase;

struct Times {
    double updateMs = 0;  // the move and the runtime's frame
    double drawMs = 0;
};

void touch(Phase phase, double x, double y) {
    engine::input::TouchEvent e;
    e.phase = phase;
    e.x = x;
    e.y = y;
    engine::input::router().dispatchTouch(e);
}

// A fresh runtime, router and headless backend for one view.
std::unique_ptr<engine::Backend> freshWorld() {
    engine::display().reset();
    engine::Runtime::reset();
    engine::input::router().reset();
    auto backend = engine::Backend::create({.headless = true});
    qv::loadScreenDimensions();
    engine::input::router().setRoot(backend->stageRef());
    return backend;
}

// Runs `frames` frames of `move(frame)` and times them.
Times run(engine::Backend& backend, int frames, const std::function<void(int)>& move) {
    Times t;
    for (int i = 0; i < frames; ++i) {
        auto t0 = Clock::now();
        move(i);
        engine::runtime().advanceFrames(1);
        auto t1 = Clock::now();
        backend.drawFrame();
        auto t2 = Clock::now();
        t.updateMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        t.drawMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    t.updateMs /= frames;
    t.drawMs /= frames;
    return t;
}

// A finger that goes up and down over 4,000 points of the list, 8 points a frame.
std::function<void(int)> listDrag() {
    return [](int frame) {
        int leg = (frame / 500) % 2;
        double y = 300 - 8.0 * (leg == 0 ? frame % 500 : 500 - frame % 500);
        touch(Phase::moved, 160, y);
    };
}

Times listFrames(int rows, int frames) {
    auto backend = freshWorld();
    std::vector<engine::Value> data;
    data.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) data.push_back("row " + std::to_string(i + 1));
    auto list = qv::QVTableView::newList(
        {.data = std::move(data), .backgroundColor = engine::Color{60, 70, 110, 255}});
    backend->stage().insert(list);
    touch(Phase::began, 160, 300);
    Times t = run(*backend, frames, listDrag());
    touch(Phase::ended, 160, 300);
    list->cleanUp();
    qv::QVTableView::resetModule();
    return t;
}

// A finger that pans the map round a loop within 400 x 250 points of its corner.
std::function<void(int)> mapPan() {
    return [](int frame) {
        double a = frame * 0.02;
        touch(Phase::moved, 200 - 200 * std::sin(a), 240 - 125 * std::sin(1.7 * a));
    };
}

Times groupFrames(int side, int frames) {
    auto backend = freshWorld();
    qv::QVBigMapScroll::module().reset();
    std::vector<qv::QVGroupManager::Element> tiles;
    for (int i = 0; i < side * side; ++i)
        tiles.push_back({.x = (i % side) * 80.0,
                         .y = (i / side) * 80.0,
                         .width = 80,
                         .height = 80,
                         .create = [i](qv::QVGroupManager::Element&) -> engine::DisplayObjectRef {
                             return engine::Rect::create(
                                 {.width = 78,
                                  .height = 78,
                                  .fill = {uint8_t(80 + i % 7 * 20), 160, uint8_t(90 + i % 5 * 30), 255},
                                  .referencePoint = engine::ReferencePoint::topLeft});
                         }});
    auto group = qv::QVGroupManager::create({.elements = std::move(tiles)});
    backend->stage().insert(group);
    qv::QVBigMapScroll::addMapScrolling(group, {0, 320, 0, 480}, {}, {}, {}, group->movementCallbacks());
    touch(Phase::began, 200, 240);
    Times t = run(*backend, frames, mapPan());
    touch(Phase::ended, 200, 240);
    qv::QVBigMapScroll::module().reset();
    return t;
}

void report(benchmark::State& state, const Times& small, const Times& large) {
    state.counters["small_update_ms"] = small.updateMs;
    state.counters["large_update_ms"] = large.updateMs;
    state.counters["small_frame_ms"] = small.updateMs + small.drawMs;
    state.counters["large_frame_ms"] = large.updateMs + large.drawMs;
    state.counters["update_ratio"] = small.updateMs > 0 ? large.updateMs / small.updateMs : 0;
    state.counters["frame_ratio"] = large.updateMs + large.drawMs > 0
                                        ? (large.updateMs + large.drawMs) / (small.updateMs + small.drawMs)
                                        : 0;
}

constexpr int kFrames = 1000;

void BM_ListViewScroll(benchmark::State& state) {
    Times small, large;
    for (auto _ : state) {
        small = listFrames(100, kFrames);
        large = listFrames(int(state.range(0)), kFrames);
        state.SetIterationTime((large.updateMs + large.drawMs) / 1000);
    }
    report(state, small, large);
}

void BM_MapGroupPan(benchmark::State& state) {
    Times small, large;
    for (auto _ : state) {
        small = groupFrames(10, kFrames);
        large = groupFrames(int(std::lround(std::sqrt(double(state.range(0))))), kFrames);
        state.SetIterationTime((large.updateMs + large.drawMs) / 1000);
    }
    report(state, small, large);
}

}  // namespace

BENCHMARK(BM_ListViewScroll)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapGroupPan)->Arg(10000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
