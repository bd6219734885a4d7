#pragma once
// The engine test scene: one screen that exercises the display layer (nested groups with
// rotation, scale, alpha and reference points, a mask, text, rounded rectangles, a sprite, a
// mirrored image, a hidden object). It draws its own pictures, so it needs no asset files. The
// golden-image tests render it; the binary can show it too.

#include <memory>

#include "engine/display/Group.h"
#include "engine/display/Sprite.h"

namespace engine {

struct TestScene {
    std::shared_ptr<Group> root;
    std::shared_ptr<Sprite> sprite;  // playing a 4-frame, 400 ms sequence from the sprite clock's now

    // Builds the scene into `parent` (normally the stage).
    static TestScene build(Group& parent);
};

}  // namespace engine
