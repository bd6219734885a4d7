// Placement, reference points, bounds, coordinate conversion and the group tree.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Error.h"
#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/display/Mask.h"
#include "engine/display/Shapes.h"

using namespace engine;

namespace {

// Builds small trees of rectangles and groups in memory and reads back their bounds, converted
// points, child order and state of life, without drawing a frame. An object's x and y place its
// reference point in the parent, so changing that point rewrites x and y, and conversion to
// content coordinates applies the placement of the object and then of each group above it.
// Rectangles start out with the centre as reference point, groups with their own origin. Inserting
// gives a child its parent; removal, or the end of the group, takes it away and ends the child's
// life in the display.
std::shared_ptr<Rect> rect(double x, double y, double w, double h) {
    return Rect::create({.x = x, .y = y, .width = w, .height = h});
}

// The tolerance absorbs the rounding that sines, cosines and scales bring in.
void expectBounds(const Bounds& b, double x0, double y0, double x1, double y1, double eps = 1e-9) {
    EXPECT_NEAR(b.xMin, x0, eps);
    EXPECT_NEAR(b.yMin, y0, eps);
    EXPECT_NEAR(b.xMax, x1, eps);
    EXPECT_NEAR(b.yMax, y1, eps);
}

// The loop over this list covers only what stands here, so a new reference point has to be added
// by hand.
const ReferencePoint kAllPoints[] = {
    ReferencePoint::center,     ReferencePoint::topLeft,      ReferencePoint::topCenter,
    ReferencePoint::topRight,   ReferencePoint::centerLeft,   ReferencePoint::centerRight,
    ReferencePoint::bottomLeft, ReferencePoint::bottomCenter, ReferencePoint::bottomRight};

}  // namespace

TEST(DisplayObject, ReferencePointsReexpressPositionWithoutMoving) {
    // A 40 x 20 rectangle centred at (100, 50): each reference point gives its own x and y.
    struct Case {
        ReferencePoint point;
        double x, y;
    } cases[] = {{ReferencePoint::topLeft, 80, 40},     {ReferencePoint::topCenter, 100, 40},
                 {ReferencePoint::topRight, 120, 40},   {ReferencePoint::centerLeft, 80, 50},
                 {ReferencePoint::center, 100, 50},     {ReferencePoint::centerRight, 120, 50},
                 {ReferencePoint::bottomLeft, 80, 60},  {ReferencePoint::bottomCenter, 100, 60},
                 {ReferencePoint::bottomRight, 120, 60}};
    for (auto& c : cases) {
        // A fresh rectangle for each case, so that each change starts from the centre at (100,
        // 50): topLeft then gives 100 - 20 and 50 - 10.
        auto r = rect(100, 50, 40, 20);
        r->setReferencePoint(c.point);
        EXPECT_DOUBLE_EQ(r->x, c.x) << int(c.point);
        EXPECT_DOUBLE_EQ(r->y, c.y) << int(c.point);
        expectBounds(r->contentBounds(), 80, 40, 120, 60);
    }

    // Turned, mirrored and scaled, in a turned group: no reference point moves anything.
    auto parent = Group::create();
    parent->x = 30, parent->y = -12, parent->rotation = 33, parent->xScale = 1.5;
    auto leaf = rect(10, 20, 40, 20);
    leaf->rotation = 71, leaf->xScale = -0.7, leaf->yScale = 2.2;
    auto sub = Group::create();
    sub->insert(rect(5, 5, 10, 30));
    sub->insert(rect(-40, 12, 8, 8));
    sub->x = 60, sub->rotation = -20, sub->yScale = 0.5;
    parent->insert(leaf);
    parent->insert(sub);
    for (ReferencePoint p : kAllPoints) {
        // The objects are not reset between rounds, so each change starts from the point set in
        // the round before, not just from the default.
        for (DisplayObject* o :
             {static_cast<DisplayObject*>(leaf.get()), static_cast<DisplayObject*>(sub.get())}) {
            Bounds before = o->contentBounds();
            // Bounds alone would also match for an object turned by half a circle. A point away
            // from the centre shows that the inside has stayed in place too.
            Point probe = o->localToContent(3, 4);
            o->setReferencePoint(p);
            Bounds after = o->contentBounds();
            expectBounds(after, before.xMin, before.yMin, before.xMax, before.yMax, 1e-9);
            Point again = o->localToContent(3, 4);
            EXPECT_NEAR(again.x, probe.x, 1e-9);
            EXPECT_NEAR(again.y, probe.y, 1e-9);
        }
    }
}

TEST(DisplayObject, GroupsTurnAboutTheirOriginAndLeavesAboutTheirCentre) {
    auto g = Group::create();
    // For a new group topLeft means its own origin, not the corner of its children's box: the
    // child starts at x = 40, yet the turn below is about local (0, 0).
    EXPECT_EQ(g->referencePoint(), ReferencePoint::topLeft);
    g->insert(rect(50, 10, 20, 20));  // spans 40..60 x 0..20 in the group
    g->x = 100, g->y = 100;
    g->rotation = 90;
    // Quarter turn clockwise about the group's origin: local (50, 10) goes to (90, 150).
    Point c = g->localToContent(50, 10);
    EXPECT_NEAR(c.x, 90, 1e-12);
    EXPECT_NEAR(c.y, 150, 1e-12);

    // Centred on its children, the group turns about their middle instead.
    auto h = Group::create();
    h->insert(rect(50, 10, 20, 20));
    // The child goes in first, so that there are bounds to take a centre from: 40 to 60 by 0 to 20
    // gives (50, 10), which then shows up as x and y.
    h->setReferencePoint(ReferencePoint::center);
    EXPECT_DOUBLE_EQ(h->x, 50);
    EXPECT_DOUBLE_EQ(h->y, 10);
    h->rotation = 90;
    // A square given a quarter turn about its own middle covers the same area, so the bounds stay
    // put only if the pivot really is (50, 10).
    expectBounds(h->contentBounds(), 40, 0, 60, 20, 1e-9);

    auto r = rect(0, 0, 40, 10);
    r->rotation = 90;
    expectBounds(r->contentBounds(), -5, -20, 5, 20, 1e-9);
}

TEST(DisplayObject, ContentBoundsCountHiddenChildrenAndIgnoreMasks) {
    auto g = Group::create();
    g->insert(rect(0, 0, 10, 10));
    auto hidden = rect(200, 100, 20, 20);
    hidden->isVisible = false;
    g->insert(hidden);
    auto nested = Group::create();
    auto ghost = rect(-50, 0, 10, 10);
    ghost->alpha = 0;
    nested->insert(ghost);
    nested->isVisible = false;
    g->insert(nested);
    g->x = 10, g->y = 20, g->xScale = 2;
    // A small mask clips drawing, never bounds.
    g->setMask(Mask::create(
        TextureData::fromSurface(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888))));
    // Without a mask in place the bounds below would prove nothing about masks.
    ASSERT_NE(g->mask(), nullptr);
    // In the group the children span -55 to 210 across, from the ghost's left edge to the hidden
    // square's right one, and -5 to 110 down. Doubled across and moved by (10, 20) that becomes
    // -100 to 430 and 15 to 130.
    expectBounds(g->contentBounds(), 10 + 2 * -55, 20 - 5, 10 + 2 * 210, 20 + 110);
    EXPECT_DOUBLE_EQ(g->width(), 265);  // children's bounds, before the group's own scale
    EXPECT_DOUBLE_EQ(g->height(), 115);

    auto empty = Group::create();
    empty->x = 7, empty->y = 8;
    // With no children the bounds shrink to the group's position.
    expectBounds(empty->contentBounds(), 7, 8, 7, 8);
    EXPECT_DOUBLE_EQ(empty->width(), 0);
}

TEST(DisplayObject, LocalAndContentCoordinatesRoundTrip) {
    auto outer = Group::create();
    outer->x = 160, outer->y = 240, outer->rotation = 27, outer->xScale = 1.3, outer->yScale = -0.8;
    auto inner = Group::create();
    inner->insert(rect(20, 30, 50, 40));
    inner->setReferencePoint(ReferencePoint::bottomRight);
    inner->x = -40, inner->y = 15, inner->rotation = -112, inner->xScale = 0.45, inner->yScale = 2.5;
    outer->insert(inner);
    auto leaf = rect(5, 6, 30, 12);
    leaf->setReferencePoint(ReferencePoint::topRight);
    leaf->rotation = 200, leaf->xScale = -1.7;
    inner->insert(leaf);
    // The points reach far beyond the shapes, as conversion is not limited to an object's surface.
    // The three objects take it through one, two and three levels of placement.
    for (double lx : {-31.0, 0.0, 12.5, 400.0})
        for (double ly : {-7.0, 0.0, 99.25}) {
            for (DisplayObject* o :
                 {static_cast<DisplayObject*>(outer.get()), static_cast<DisplayObject*>(inner.get()),
                  static_cast<DisplayObject*>(leaf.get())}) {
                Point c = o->localToContent(lx, ly);
                Point back = o->contentToLocal(c.x, c.y);
                EXPECT_NEAR(back.x, lx, 1e-9);
                EXPECT_NEAR(back.y, ly, 1e-9);
            }
        }
    // A leaf's local origin is its centre wherever its reference point is.
    Point centre = leaf->localToContent(0, 0);
    // Turning and scaling keep a rectangle symmetric about its centre, so the middle of its
    // bounding box is a second, independent way to find that centre.
    Bounds b = leaf->contentBounds();
    EXPECT_NEAR(centre.x, b.center().x, 1e-9);
    EXPECT_NEAR(centre.y, b.center().y, 1e-9);
    EXPECT_TRUE(leaf->containsContentPoint(centre.x, centre.y));
    EXPECT_FALSE(leaf->containsContentPoint(b.xMax + 1, b.yMax + 1));
    EXPECT_FALSE(inner->containsContentPoint(centre.x, centre.y));  // groups have no surface of their own

    // Scaled to zero, every point collapses; conversion back gives the reference point, no NaN.
    leaf->xScale = 0;
    Point p = leaf->contentToLocal(100, 100);
    EXPECT_DOUBLE_EQ(p.x, leaf->anchor().x);
    EXPECT_DOUBLE_EQ(p.y, leaf->anchor().y);
    // This same point hit the leaf before its width collapsed.
    EXPECT_FALSE(leaf->containsContentPoint(centre.x, centre.y));
}

TEST(Group, InsertionOrderIsDrawingOrder) {
    auto g = Group::create();
    auto a = rect(0, 0, 1, 1), b = rect(0, 0, 1, 1), c = rect(0, 0, 1, 1);
    a->name = "a", b->name = "b", c->name = "c";
    g->insert(a);
    g->insert(b);
    // Indices count from 0 at the bottom, so "ab" becomes "cab".
    g->insert(0, c);  // at the bottom
    auto order = [&] {
        std::string s;
        for (auto& ch : g->children()) s += ch->name;
        return s;
    };
    EXPECT_EQ(order(), "cab");
    a->toFront();
    EXPECT_EQ(order(), "cba");
    a->toBack();
    EXPECT_EQ(order(), "acb");
    // The child is moved, not added twice: the count further down is still 3.
    g->insert(a);  // inserting a child again moves it to the top
    EXPECT_EQ(order(), "cba");
    // c leaves its old place first, which turns "cba" into "ba", and the index is then limited to
    // the end, giving "bac".
    g->insert(99, c);  // clamped
    EXPECT_EQ(order(), "bac");
    EXPECT_EQ(g->numChildren(), 3u);
    EXPECT_EQ(g->child(1), a);
    EXPECT_EQ(c->parent(), g.get());

    // Moving to another group is not a removal.
    auto other = Group::create();
    other->insert(b);
    EXPECT_EQ(order(), "ac");
    EXPECT_EQ(b->parent(), other.get());
    EXPECT_TRUE(b->isAlive());
}

TEST(Group, RemovalEndsTheWholeSubtree) {
    auto root = Group::create();
    auto g = Group::create();
    auto child = rect(0, 0, 1, 1);
    auto grandGroup = Group::create();
    auto grandChild = rect(0, 0, 1, 1);
    grandGroup->insert(grandChild);
    g->insert(child);
    g->insert(grandGroup);
    root->insert(g);

    // The local shared pointers keep the objects in memory after the removal, so their state can
    // still be asked. The grandchild sits two levels down and shows that the ending passes through
    // nested groups.
    g->removeSelf();
    EXPECT_EQ(root->numChildren(), 0u);
    EXPECT_EQ(g->parent(), nullptr);
    for (auto* o : {static_cast<DisplayObject*>(g.get()), static_cast<DisplayObject*>(child.get()),
                    static_cast<DisplayObject*>(grandChild.get())})
        EXPECT_FALSE(o->isAlive());
    // Removal is final: an object that is no longer alive cannot be put back into a group.
    EXPECT_THROW(root->insert(g), QVError);

    auto lone = rect(0, 0, 1, 1);
    // A rectangle that is not a child is refused and stays alive; otherwise the insert that
    // follows would throw.
    EXPECT_FALSE(root->remove(lone));
    root->insert(lone);
    EXPECT_TRUE(root->remove(lone));
    EXPECT_FALSE(lone->isAlive());

    // Children that outlive their group are out of the display too.
    auto survivor = rect(0, 0, 1, 1);
    {
        // This is the only owner of the group, so the end of the block destroys it. The child must
        // lose its parent at that moment, or parent() would point at a destroyed object.
        auto temporary = Group::create();
        temporary->insert(survivor);
    }
    EXPECT_EQ(survivor->parent(), nullptr);
    EXPECT_FALSE(survivor->isAlive());

    auto a = Group::create(), b = Group::create();
    a->insert(b);
    // a already holds b, so this would close a loop in which a walk up the parents or down the
    // children never ends. Inserting a group into itself is the shortest such loop.
    EXPECT_THROW(b->insert(a), QVError);
    EXPECT_THROW(a->insert(a), QVError);

    auto stage = Stage::create();
    // The stage is the exception: removeSelf does not end it.
    stage->removeSelf();
    EXPECT_TRUE(stage->isAlive());
}

TEST(DisplayObject, PropertiesByName) {
    auto r = rect(10, 20, 30, 40);
    struct Case {
        const char* name;
        double value;
    } cases[] = {{"x", 5},
                 {"y", -6},
                 {"xScale", 0},
                 {"yScale", -2},
                 {"rotation", 45},
                 {"alpha", 0.25},
                 {"width", 12},
                 {"height", 14},
                 {"maskX", 1},
                 {"maskY", 2},
                 {"maskScaleX", 0.5},
                 {"maskScaleY", 3},
                 {"maskRotation", 9},
                 {"isVisible", 0}};
    // The cases pile up on one rectangle. Width is written when xScale is already 0 and still
    // reads back 12, because a leaf's width is its own size before scaling. Visibility travels as
    // a number, with 0 for hidden.
    for (auto& c : cases) {
        EXPECT_TRUE(r->setProperty(c.name, c.value)) << c.name;
        EXPECT_EQ(r->getProperty(c.name), c.value) << c.name;
    }
    EXPECT_FALSE(r->isVisible);
    // An unknown name is reported through the return value, false or nullopt, and not by an
    // exception.
    EXPECT_FALSE(r->setProperty("colour", 1));
    EXPECT_EQ(r->getProperty("colour"), std::nullopt);

    // A leaf keeps its reference point when resized: a top-left one stays put.
    auto tl =
        Rect::create({.x = 0, .y = 0, .width = 10, .height = 10, .referencePoint = ReferencePoint::topLeft});
    // The corner at (0, 0) is what x and y hold, so the extra 40 points all go to the right.
    tl->setProperty("width", 50);
    expectBounds(tl->contentBounds(), 0, 0, 50, 10);

    // A group's width is its children's; setting it scales the group.
    auto g = Group::create();
    g->insert(rect(0, 0, 20, 10));
    EXPECT_TRUE(g->setProperty("width", 60));
    // 60 over the children's 20 gives a scale of 3. Reading the width again still gives 20, so for
    // a group the value written is not the value read.
    EXPECT_DOUBLE_EQ(g->xScale, 3);
    EXPECT_DOUBLE_EQ(*g->getProperty("width"), 20);
}
