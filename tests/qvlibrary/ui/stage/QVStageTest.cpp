// The stage spawner over a real display group that scrolls past its window: insertions and
// removals with their "stage" events in order, due ticks, the buffer and its refill hook.

#include "qvlibrary/ui/QVStage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/display/Shapes.h"
#include "engine/runtime/Runtime.h"
#include "tests/support/TestWorld.h"

namespace {

namespace QS = qv::QVStage;
using Log = std::vector<std::string>;

class QVStage : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(world.open({}, stage));
        QS::load();  // the window: -30 .. 350 across
        world_ = engine::Group::create();
        stage->insert(world_);
        listener = engine::runtime().addEventListener(qv::kStageEvent, [this](const engine::Table& e) {
            auto item = e.get("item").asObject();
            log.push_back(e.text("phase") + " " + (item ? item->name : "?") +
                          (spawner && onStageNow(item) ? " (listed)" : ""));
        });
    }
    void TearDown() override { world.close(); }

    bool onStageNow(const engine::DisplayObjectRef& item) const {
        for (const auto& i : spawner->items())
            if (i == item) return true;
        return false;
    }
    // A record of a 20 x 20 square named after it, due when x comes into the window.
    static QS::ItemParams square(const std::string& name, double x, std::optional<int64_t> triggerTick = {}) {
        return {.newItem =
                    [name, x] {
                        auto r = engine::Rect::create({.x = x, .y = 240, .width = 20, .height = 20});
                        r->name = name;
                        return engine::DisplayObjectRef(r);
                    },
                .triggerX = x,
                .triggerTick = triggerTick};
    }

    testsupport::TestWorld world;
    std::shared_ptr<engine::Stage> stage;
    std::shared_ptr<engine::Group> world_;
    std::shared_ptr<QS::Stage> spawner;
    engine::Connection listener;
    Log log;
};

TEST_F(QVStage, InsertsAndRemovesItemsAsTheWorldScrollsPast) {
    spawner = QS::create({.group = world_});
    spawner->addParamsToBuffer(square("a", 100));
    spawner->addParamsToBuffer(square("b", 130));
    spawner->addParamsToBuffer(square("far", 500));
    spawner->update();
    EXPECT_EQ(log, (Log{"add a", "add b"})) << "each sent before the item is listed";
    EXPECT_EQ(spawner->bufferSize(), 1u);
    EXPECT_EQ(spawner->firstItem()->name, "a");
    EXPECT_EQ(spawner->lastItem()->name, "b");
    EXPECT_EQ(world_->numChildren(), 2u);

    // 150 points to the left: a (90..110) has left the window (-30..350 on screen), b (120..140)
    // not yet; "far" at 500 now lies on the window's right edge, which counts as inside.
    log.clear();
    world_->x = -150;
    EXPECT_DOUBLE_EQ(spawner->getStageOffset().x, 150);
    spawner->update();
    EXPECT_EQ(log, (Log{"remove a (listed)", "add far"})) << "a removal is sent while the item is listed";
    log.clear();
    world_->x = -170;  // b's right edge on the window's left edge: gone
    spawner->update();
    EXPECT_EQ(log, Log{"remove b (listed)"});
    EXPECT_EQ(spawner->items().size(), 1u);

    auto pair = QS::create({.group = world_});
    spawner = pair;
    world_->x = 0;
    spawner->addParamsToBuffer(square("c", 300));
    spawner->addParamsToBuffer(square("d", 320));
    spawner->update();
    log.clear();
    world_->x = -400;
    spawner->update();
    EXPECT_EQ(log, (Log{"remove c (listed)", "remove d (listed)"})) << "both in the same update";
}

TEST_F(QVStage, ARecordWithATriggerTickWaitsFromTheTickItWasFirstSeen) {
    spawner = QS::create({.group = world_});
    spawner->addParamsToBuffer(square("late", 100, 3));
    spawner->update(10);
    EXPECT_EQ(spawner->itemParamsBuffer().at(0).startingTick, 10);
    spawner->update(12);
    EXPECT_TRUE(log.empty());
    spawner->update(13);
    EXPECT_EQ(log, Log{"add late"});
    EXPECT_EQ(spawner->tick(), 13);
    spawner->update();
    EXPECT_EQ(spawner->tick(), 14);

    // Ticks may jump; a record out of the window keeps waiting, and keeps its starting tick.
    spawner->addParamsToBuffer(square("jump", 100, 5));
    spawner->update(20);
    world_->x = -1000;
    spawner->update(40);
    EXPECT_EQ(log.back(), "remove late (listed)");
    world_->x = 0;
    spawner->update(41);
    EXPECT_EQ(log.back(), "add jump");
}

TEST_F(QVStage, RefillsTheBufferThroughItsHookWithoutStallingOnAnEmptyOne) {
    Log calls;
    int next = 0;
    QS::Configuration config{.minimumBufferSize = 5, .addNewItemParamsToBuffer = [&](QS::Stage& s) {
                                 calls.push_back("hook");
                                 // Two due at once, then the rest beyond the window.
                                 const double x = next < 2 ? 100 + next : 1000 + next;
                                 s.addParamsToBuffer(square("n" + std::to_string(next++), x));
                             }};
    spawner = QS::create({.group = world_, .configuration = config});
    EXPECT_EQ(calls.size(), 5u) << "filled while being made";
    EXPECT_EQ(spawner->bufferSize(), 5u);
    spawner->update();
    EXPECT_EQ(spawner->bufferSize(), 3u);
    EXPECT_EQ(log, (Log{"add n0", "add n1"}));
    calls.clear();
    world_->x = -700;  // brings n2.. into the window
    spawner->update();
    EXPECT_EQ(calls.size(), 2u) << "topped up before looking for due records";
    EXPECT_EQ(log.size(), 2u + 2u + 5u) << "n0 and n1 left, the five waiting came in";

    // A hook that has nothing more to give ends the refill.
    int asked = 0;
    spawner->setConfiguration(
        {.minimumBufferSize = 3, .addNewItemParamsToBuffer = [&](QS::Stage&) { ++asked; }});
    EXPECT_EQ(spawner->bufferSize(), 0u) << "the records waiting were dropped";
    EXPECT_EQ(asked, 1);
    spawner->update();
    EXPECT_EQ(asked, 2);

    // Without a configured hook, the constructor's serves.
    int fallback = 0;
    auto other =
        QS::create({.group = world_,
                    .addItemParamsToBuffer = [&](QS::Stage& s) { ++fallback, s.addParamsToBuffer({}); },
                    .configuration = {.minimumBufferSize = 2}});
    EXPECT_EQ(fallback, 2);
}

TEST_F(QVStage, WithoutInsertingItStillRemovesAndRefills) {
    int refills = 0;
    spawner = QS::create({.group = world_});
    spawner->addParamsToBuffer(square("x", 100));
    spawner->update();
    spawner->setConfiguration({.shouldAddItemOnUpdate = false,
                               .minimumBufferSize = 1,
                               .addNewItemParamsToBuffer = [&](QS::Stage& s) {
                                   ++refills;
                                   s.addParamsToBuffer(square("y", 100));
                               }});
    log.clear();
    world_->x = -500;
    spawner->update();
    EXPECT_EQ(log, Log{"remove x (listed)"});
    world_->x = 0;
    spawner->update();
    EXPECT_TRUE(spawner->items().empty());
    EXPECT_EQ(spawner->bufferSize(), 1u);
    EXPECT_EQ(refills, 1);
}

TEST_F(QVStage, ARemoveListenerThatRemovesTheItemAgainRemovesItOnce) {
    spawner = QS::create({.group = world_});
    spawner->addParamsToBuffer(square("a", 100));
    spawner->addParamsToBuffer(square("b", 130));
    spawner->update();
    int heard = 0;
    auto again = engine::runtime().addEventListener(qv::kStageEvent, [&](const engine::Table& e) {
        // Bounded, so that a stage that recurses fails here rather than overflowing the stack.
        if (e.text("phase") == "remove" && ++heard < 4)
            spawner->removeItemFromStage(e.get("item").asObject());
    });
    log.clear();
    spawner->removeItemFromStage(spawner->firstItem());
    EXPECT_EQ(log, Log{"remove a (listed)"});
    EXPECT_EQ(heard, 1);
    ASSERT_EQ(spawner->items().size(), 1u);
    EXPECT_EQ(world_->numChildren(), 1u);

    log.clear();
    world_->x = -400;  // b leaves in an update: the same
    spawner->update();
    EXPECT_EQ(log, Log{"remove b (listed)"});
    EXPECT_TRUE(spawner->items().empty());
}

TEST_F(QVStage, FinishSendsRemovalsOnlyForQueuedItemsAndLeavesTheStageUsable) {
    Log finished;
    spawner = QS::create({.group = world_, .configuration = {.onFinish = [&](QS::Stage& s) {
                                               finished.push_back(std::to_string(s.items().size()));
                                           }}});
    for (const char* n : {"p", "q", "r"}) spawner->addParamsToBuffer(square(n, 100));
    spawner->addParamsToBuffer(square("waiting", 900));
    spawner->update();
    spawner->removeItemOnUpdate(spawner->items()[1]);
    log.clear();
    spawner->finish();
    EXPECT_EQ(finished, Log{"3"});
    EXPECT_EQ(log, Log{"remove q (listed)"});
    EXPECT_TRUE(spawner->items().empty());
    EXPECT_EQ(spawner->bufferSize(), 0u);
    EXPECT_EQ(world_->numChildren(), 0u);
    EXPECT_TRUE(world_->isAlive());

    spawner->addParamsToBuffer(square("again", 100));
    spawner->update();
    EXPECT_EQ(log.back(), "add again");

    // An item destroyed elsewhere drops out; removing what is not on stage does nothing.
    spawner->items()[0]->removeSelf();
    EXPECT_TRUE(spawner->items().empty());
    log.clear();
    spawner->removeItemFromStage(engine::Rect::create({}));
    EXPECT_TRUE(log.empty());

    EXPECT_THROW(QS::create({}), engine::QVError) << "no group to put items in";
}

}  // namespace
