/*
 * Every public function forwards to one sheet helper that is built at first use and makes a single
 * sequence out of frames fusion_1 to fusion_3.
 */
#include "game/Sprites/SpriteFusion.h"

#include "game/Constants.h"
#include "game/Sprites/SheetSprites.h"

namespace game::SpriteFusion {
namespace {

SheetSprites& module() {
    static SheetSprites m(
        gameResourcesFolder, gameResourcesPath, "Game-sheet", [](const qv::SheetInfoRef& info) {
            // Without sheet info the sequence is still listed, just with no frames, so the list
            // has the one element that front() in sequence() needs.
            return std::vector<engine::SpriteSequence>{
                {.name = kFusionSequence,
                 .frames = info ? qv::frameIndexesFromImageSheetByFormat(info, "fusion_%d", 1, 3)
                                : std::vector<int>{},
                 .time = 200,
                 .loopCount = 1}};
        });
    return m;
}

}  // namespace

void load() {
    module().load();
}
std::shared_ptr<engine::Sprite> create() {
    return module().create();
}
const engine::SpriteSequence& sequence() {
    return module().sequences().front();
}
void unload() {
    module().unload();
}

}  // namespace game::SpriteFusion
