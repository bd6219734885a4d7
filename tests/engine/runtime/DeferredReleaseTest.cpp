// Deferred release: what goes during a dispatch is freed when the outermost one returns.

#include "engine/runtime/DeferredRelease.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/runtime/Runtime.h"

using namespace engine;

// The weak pointer watches the object without keeping it alive, so its expiry marks the moment of
// release.
TEST(DeferredRelease, HoldsUntilTheOutermostDispatchReturnsAndNotOutsideOne) {
    auto object = std::make_shared<int>(1);
    std::weak_ptr<int> weak = object;
    // Moved, not copied: a reference left here would keep the object alive and hide when the queue
    // lets go of it.
    releaseAfterDispatch(std::move(object));
    EXPECT_TRUE(weak.expired()) << "outside any dispatch it goes at once";

    {
        DispatchScope outer;
        {
            DispatchScope inner;
            object = std::make_shared<int>(2);
            weak = object;
            releaseAfterDispatch(std::move(object));
        }
        EXPECT_FALSE(weak.expired()) << "an inner dispatch returning is not enough";
        EXPECT_TRUE(insideDispatch());
    }
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(insideDispatch());
    EXPECT_EQ(pendingReleases(), 0u);
}

// The chain's destructor runs while the queue is being emptied and adds to it. The drain has to go
// on until nothing is left, or the inner object would stay until some later dispatch.
TEST(DeferredRelease, WhatAReleasedObjectReleasesAsItGoesIsFreedInTheSameDrain) {
    // Its destructor lets go of another object, the way a view's state lets go of its pieces.
    struct Chain {
        std::shared_ptr<int> next;
        ~Chain() { releaseAfterDispatch(std::move(next)); }
    };
    auto next = std::make_shared<int>(3);
    std::weak_ptr<int> weakNext = next;
    {
        DispatchScope scope;
        auto chain = std::make_shared<Chain>();
        chain->next = std::move(next);
        releaseAfterDispatch(std::move(chain));
    }
    EXPECT_TRUE(weakNext.expired());
    EXPECT_EQ(pendingReleases(), 0u);
}

// The first listener releases its object and the second, called later in the same frame, still
// finds it alive. It goes once the frame has returned, so listeners can share objects within a
// frame.
TEST(DeferredRelease, AFrameIsOneDispatch) {
    Runtime rt;
    std::weak_ptr<int> weak;
    bool heldWhileTheFrameRan = false;
    Connection first = rt.addFrameListener([&](const Table&) {
        auto object = std::make_shared<int>(4);
        weak = object;
        releaseAfterDispatch(std::move(object));
    });
    Connection second = rt.addFrameListener([&](const Table&) { heldWhileTheFrameRan = !weak.expired(); });
    rt.advanceFrames(1);
    EXPECT_TRUE(heldWhileTheFrameRan);
    EXPECT_TRUE(weak.expired());
}
