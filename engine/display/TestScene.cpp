/*
 * Builds one fixed screen from shapes, text, computed textures and a playing sprite, all under a
 * single root group inserted into the caller's parent. The helpers work out each texture from
 * pixel coordinates, and build() turns those textures into images, a mask and a sprite sheet.
 * Objects are inserted from back to front, so the order of the insert calls decides what covers
 * what. The display must already be set up, since build() reads its scaling and text is measured
 * with its fonts. The sprite is also returned on its own, beside the root.
 */
#include "engine/display/TestScene.h"

#include <SDL.h>

#include <cmath>

#include "engine/display/Display.h"
#include "engine/display/Image.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/Mask.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"

namespace engine {

namespace {

// A surface drawn pixel by pixel: `shade(x, y)` gives ARGB.
template <typename Shade>
TexturePtr drawnTexture(int w, int h, const char* name, Shade shade) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    for (int y = 0; y < h; ++y) {
        // Rows are found through the pitch, which is in bytes and may exceed w * 4, so the offset
        // is added to a byte pointer before the cast to pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) row[x] = shade(x, y);
    }
    SDL_UnlockSurface(s);
    return TextureData::fromSurface(s, 1, name);
}

// Each channel must lie in 0 to 255, since a larger value would spill into the channel above it.
// For example, argb(255, 40, 140, 220) gives 0xFF288CDC.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Checks of two colours with transparent holes in every other square of the second row.
TexturePtr checker() {
    return drawnTexture(32, 32, "test-checker", [](int x, int y) {
        // The squares are 8 pixels wide, four to a side. In the second row (y 8 to 15) the holes
        // at cx 0 and 2 replace what would be white squares, so that row alternates between clear
        // and blue.
        int cx = x / 8, cy = y / 8;
        if (cy == 1 && cx % 2 == 0) return argb(0, 0, 0, 0);
        return (cx + cy) % 2 ? argb(255, 250, 250, 250) : argb(255, 40, 140, 220);
    });
}

// An arrow pointing right, so a mirrored copy shows.
TexturePtr arrow() {
    return drawnTexture(48, 24, "test-arrow", [](int x, int y) {
        bool shaft = x < 30 && y >= 8 && y < 16;
        // The head narrows to the right: at x = 30 the limit is 17 * 12 / 17 = 12, which takes in
        // all 24 rows, and at x = 47 it is 0, which leaves only y = 12 as the tip.
        bool head = x >= 30 && std::abs(y - 12) <= (47 - x) * 12 / 17;
        return shaft || head ? argb(255, 120, 230, 110) : argb(0, 0, 0, 0);
    });
}

// Four 40 x 40 frames side by side: a disc of another colour in each, with 1 to 4 bars.
TexturePtr spriteFrames() {
    static const uint32_t colours[4][3] = {{230, 70, 70}, {240, 180, 40}, {80, 200, 120}, {90, 130, 240}};
    return drawnTexture(160, 40, "test-sprite", [](int x, int y) {
        int frame = x / 40, fx = x % 40;
        // Pixels 0 to 39 have their middle at 19.5, so the disc sits evenly in its frame.
        double dx = fx - 19.5, dy = y - 19.5;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d > 18.5) return argb(0, 0, 0, 0);
        // The alpha falls over the last pixel of the radius to smooth the edge: d = 18 gives 0.5 *
        // 255, cut to 127.
        uint32_t a = d > 17.5 ? uint32_t((18.5 - d) * 255) : 255;
        // Bars are 4 pixels wide and start every 7 pixels from fx = 8. The quotient is the bar's
        // number from 0, so frame 0 keeps only fx 8 to 11, while frame 3 adds bars starting at 15,
        // 22 and 29. The test fx >= 8 comes first to keep negative remainders out.
        bool bar = y >= 14 && y < 26 && fx >= 8 && (fx - 8) % 7 < 4 && (fx - 8) / 7 <= frame;
        if (bar) return argb(a, 255, 255, 255);
        return argb(a, colours[frame][0], colours[frame][1], colours[frame][2]);
    });
}

// A soft-edged white disc on transparent: the mask.
TexturePtr discMask() {
    return drawnTexture(120, 120, "test-mask", [](int x, int y) {
        double dx = x - 59.5, dy = y - 59.5;
        double d = std::sqrt(dx * dx + dy * dy);
        // Full cover up to a distance of 50, none from 56 on, and a straight ramp between them: d
        // = 53 gives 0.5, which is stored as alpha 128. The colour stays white throughout, so only
        // alpha varies.
        double cov = std::clamp((56 - d) / 6, 0.0, 1.0);
        return argb(uint32_t(cov * 255 + 0.5), 255, 255, 255);
    });
}

}  // namespace

TestScene TestScene::build(Group& parent) {
    TestScene scene;
    auto root = Group::create();
    root->name = "testScene";
    parent.insert(root);
    scene.root = root;
    const ContentScaling& sc = display().scaling();

    // The background comes first so that it lies behind everything, and takes its place and size
    // from the screen rather than the content area, so that it also fills the margins.
    root->insert(Rect::create({.x = sc.screenX(),
                               .y = sc.screenY(),
                               .width = sc.screenWidth(),
                               .height = sc.screenHeight(),
                               .fill = {28, 32, 48, 255},
                               .referencePoint = ReferencePoint::topLeft}));
    // The content area's edge, so the letterbox shows.
    root->insert(Rect::create({.x = 160,
                               .y = 240,
                               .width = 318,
                               .height = 478,
                               .fill = {0, 0, 0, 0},
                               .stroke = {70, 80, 110, 255},
                               .strokeWidth = 2}));

    // If this family is not installed, FontLibrary puts the system font in its place, so the
    // rendered picture depends on the fonts of the machine.
    root->insert(Text::create({.text = "Plimmets engine",
                               .font = "Comic Neue",
                               .size = 26,
                               .color = {255, 220, 90, 255},
                               .x = 160,
                               .y = 28}));
    // No font is named, so the TextParams default, kSystemFont, applies. With centerLeft the left
    // edge stays at x = 12 whatever width is measured.
    root->insert(Text::create({.text = "DejaVu Sans 14 - 0123456789",
                               .size = 14,
                               .x = 12,
                               .y = 58,
                               .referencePoint = ReferencePoint::centerLeft}));

    // Nested groups: rotation, scale, alpha and reference points compose.
    auto outer = Group::create();
    outer->name = "outer";
    outer->insert(RoundedRect::create({.width = 120,
                                       .height = 80,
                                       .cornerRadius = 14,
                                       .fill = {240, 140, 40, 255},
                                       .stroke = {255, 255, 255, 255},
                                       .strokeWidth = 3}));
    auto inner = Group::create();
    inner->name = "inner";
    inner->insert(Image::create(checker(), 40, 40));
    // This bar makes the group's content lopsided, so a mistake in finding the group's centre
    // moves the picture visibly.
    inner->insert(Rect::create({.x = 26, .y = 0, .width = 14, .height = 40, .fill = {200, 40, 160, 255}}));
    inner->setReferencePoint(ReferencePoint::center);
    inner->x = 20, inner->y = 0;
    inner->alpha = 0.7;
    inner->xScale = 0.9, inner->yScale = 1.3;
    // The outer group turns by 15, so the inner content appears at -15 on screen.
    inner->rotation = -30;
    outer->insert(inner);
    outer->x = 95, outer->y = 150;
    outer->rotation = 15;
    root->insert(outer);

    // One position, three reference points: the squares hang off the marker in three ways.
    const double mx = 245, my = 140;
    Color refColours[3] = {{90, 200, 250, 255}, {250, 250, 250, 180}, {250, 90, 120, 255}};
    ReferencePoint refs[3] = {ReferencePoint::topLeft, ReferencePoint::center, ReferencePoint::bottomRight};
    for (int i = 0; i < 3; ++i) {
        auto square = Rect::create({.width = 30, .height = 30, .fill = refColours[i]});
        square->setReferencePoint(refs[i]);
        // x and y say where the reference point lands: the first square covers 245 to 275 across,
        // the second 230 to 260 and the third 215 to 245.
        square->x = mx, square->y = my;
        root->insert(square);
    }
    // The cross is inserted after the squares so that it stays visible on top of them.
    root->insert(Rect::create({.x = mx, .y = my, .width = 16, .height = 2, .fill = {0, 0, 0, 255}}));
    root->insert(Rect::create({.x = mx, .y = my, .width = 2, .height = 16, .fill = {0, 0, 0, 255}}));

    // A masked group of stripes: only the soft disc of the mask shows.
    auto masked = Group::create();
    masked->name = "masked";
    // Each stripe is placed by its left edge, so the eight join without gaps from -70 to 90.
    for (int i = 0; i < 8; ++i) {
        Color c = i % 2 ? Color{250, 250, 250, 255} : Color{60, 180, 255, 255};
        masked->insert(Rect::create({.x = -70.0 + i * 20,
                                     .y = 0,
                                     .width = 20,
                                     .height = 160,
                                     .fill = c,
                                     .referencePoint = ReferencePoint::centerLeft}));
    }
    masked->insert(Text::create({.text = "mask", .size = 22, .color = {20, 20, 20, 255}}));
    masked->setMask(Mask::create(discMask()));
    // Unequal factors stretch the round mask into an ellipse, so that swapped axes would show.
    masked->maskScaleX = 1.1, masked->maskScaleY = 0.9;
    masked->x = 235, masked->y = 265;
    masked->rotation = 20;
    root->insert(masked);

    // A sprite on a 4-frame sequence.
    auto sheet = ImageSheet::create(spriteFrames(),
                                    {{0, 0, 40, 40}, {40, 0, 40, 40}, {80, 0, 40, 40}, {120, 0, 40, 40}});
    // Four frames in 400 ms give 100 ms each. The loopCount is left at 0, so the sequence repeats
    // for ever.
    scene.sprite = Sprite::create(sheet, {{.name = "count", .frames = {1, 2, 3, 4}, .time = 400}});
    scene.sprite->x = 70, scene.sprite->y = 300;
    scene.sprite->xScale = scene.sprite->yScale = 1.5;
    // A new sprite is not playing. From here its frame follows the sprite clock, so a picture
    // taken later depends on how far the clock has advanced.
    scene.sprite->play();
    root->insert(scene.sprite);

    // The same arrow as it is and mirrored.
    root->insert(Image::create(arrow(), 48, 24));
    // The image was inserted without keeping a pointer, so it is fetched back as the last child.
    // This must come directly after its insert, before another child takes that place.
    root->child(root->numChildren() - 1)->x = 60, root->child(root->numChildren() - 1)->y = 385;
    auto mirrored = Image::create(arrow(), 48, 24);
    mirrored->x = 130, mirrored->y = 385;
    // A negative scale flips the arrow about its reference point, so it points left without
    // needing a second texture.
    mirrored->xScale = -1;
    root->insert(mirrored);

    // A turned, stroked rectangle and a translucent band over it.
    root->insert(Rect::create({.x = 240,
                               .y = 400,
                               .width = 70,
                               .height = 40,
                               .fill = {120, 90, 220, 255},
                               .stroke = {255, 230, 120, 255},
                               .strokeWidth = 4}));
    // This again reaches the rectangle as the last child, so it has to run before the band is
    // inserted.
    root->child(root->numChildren() - 1)->rotation = 30;
    root->insert(Rect::create({.x = 160, .y = 400, .width = 300, .height = 20, .fill = {255, 255, 255, 90}}));
    // Hidden: must not show.
    auto hidden = Rect::create({.x = 160, .y = 240, .width = 300, .height = 300, .fill = {255, 0, 0, 255}});
    // The object is large and opaque red, and it is inserted after most of the scene, so a
    // renderer that ignored isVisible would fail plainly.
    hidden->isVisible = false;
    root->insert(hidden);

    // The corner radius is half the height, the limit at which both ends become full half circles.
    root->insert(RoundedRect::create(
        {.x = 160, .y = 450, .width = 200, .height = 30, .cornerRadius = 15, .fill = {30, 160, 110, 255}}));
    root->insert(Text::create({.text = "rounded",
                               .font = "Comic Neue",
                               .size = 18,
                               .color = {255, 255, 255, 255},
                               .x = 160,
                               .y = 450}));
    return scene;
}

}  // namespace engine
