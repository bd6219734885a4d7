/*
 * Builds the decoration that menu screens put around their buttons, and plays the click. Each add
 * function places its piece by the screen's current bounds, inserts it into the caller's view and
 * returns it. The pulsing pieces run their scale loops through the controls the caller passes in,
 * so the caller can cancel them when its screen goes.
 */
#include "game/Screens/ScreenHome/MenuDecor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "game/Constants.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenSupport.h"
#include "game/Screens/Style.h"
#include "game/Sprites/SpriteBlock.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVScreenDimensions.h"

namespace game::MenuDecor {

namespace {}  // namespace

engine::DisplayObjectRef addBackground(engine::Group& view) {
    auto bg = Style::newTiledImage({.imageName = std::string(generalResourcesFolder) + "back_tile.png",
                                    .imageWidth = 128,
                                    .imageHeight = 128,
                                    .width = qv::screenWidth(),
                                    .height = qv::screenHeight()});
    bg->x = qv::centerX();
    bg->y = qv::centerY();
    view.insert(bg);
    return bg;
}

engine::DisplayObjectRef addCornerBorder(engine::Group& view, qv::ImprovedTransitionControls& controls) {
    auto border =
        Style::addBorder(view, {.topLeftCorner = Style::BorderPiece{.imageName = "corner_topleft"},
                                .topRightCorner = Style::BorderPiece{.imageName = "corner_topright"},
                                .bottomRightCorner = Style::BorderPiece{.imageName = "corner_botright"},
                                .bottomLeftCorner = Style::BorderPiece{.imageName = "corner_botleft"}});
    border->x = qv::centerX();
    // The y is that of the frame's centre: a frame 400 high on a screen ending at 480 gets 280, so
    // its lower edge meets 480. At the loop's 1.1 peak that edge reaches 500, past the screen.
    border->y = qv::screenBottom() - border->height() / 2;
    border->alpha = 0.5;
    scaleLoop(controls, border, 1000, 1, 1.1);
    return border;
}

const std::vector<std::string>& cornerSequences() {
    static const std::vector<std::string> names{kRedBlockSelectedSequence,   kOrangeBlockSelectedSequence,
                                                kGreenBlockSelectedSequence, kBlueBlockSelectedSequence,
                                                kAquaBlockSelectedSequence,  kPurpleBlockSelectedSequence};
    return names;
}

CornerBlocks addCornerBlocks(engine::Group& view, qv::ImprovedTransitionControls& controls) {
    const auto& names = cornerSequences();
    const int last = static_cast<int>(names.size());
    const int first = static_cast<int>(engine::random().integer(1, last));
    // Starting equal to the first draw forces at least one draw here, repeated until the two
    // differ. The list must therefore keep two or more names, or the loop never ends.
    int second = first;
    while (second == first) second = static_cast<int>(engine::random().integer(1, last));

    // The sequence number counts from 1, so a draw of 6 reads names[5]. If no sprite can be
    // created the null is returned as it is, and that side of CornerBlocks stays empty.
    auto make = [&](int sequence, double x, double rotation) {
        auto block = SpriteBlock::create();
        if (!block) return block;
        block->setSequence(names[static_cast<size_t>(sequence - 1)]);
        block->play();
        block->x = x;
        block->y = qv::screenTop() + 35;
        block->rotation = rotation;
        view.insert(block);
        scaleLoop(controls, block, 400, 0.85, 1.05);
        return block;
    };
    CornerBlocks blocks;
    blocks.left = make(first, qv::screenLeft() + 35, -10);
    blocks.right = make(second, qv::screenRight() - 35, 10);
    return blocks;
}

void playClick() {
    qv::QVAudio::shared().playSound(kButtonSound1);
}

}  // namespace game::MenuDecor
