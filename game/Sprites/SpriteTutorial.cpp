/*
 * Hands out sprites for one endless sequence made of frames tutoplim_1 to tutoplim_5; the public
 * functions forward to one shared helper built at first use.
 */
#include "game/Sprites/SpriteTutorial.h"

#include "game/Constants.h"
#include "game/Sprites/SheetSprites.h"

namespace game::SpriteTutorial {
namespace {

SheetSprites& module() {
    static SheetSprites m(
        tutorialScreenResourcesFolder, tutorialScreenResourcesPath, "Tutorial-sheet",
        [](const qv::SheetInfoRef& info) {
            // Missing sheet info empties the frame list but keeps the sequence, which front() in
            // sequence() needs. With bounce the frames run back from 5 towards 1 instead of
            // jumping there.
            return std::vector<engine::SpriteSequence>{
                {.name = kTutoplimSequence,
                 .frames = info ? qv::frameIndexesFromImageSheetByFormat(info, "tutoplim_%d", 1, 5)
                                : std::vector<int>{},
                 .time = 400,
                 .loopCount = 0,
                 .loopDirection = engine::LoopDirection::bounce}};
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

}  // namespace game::SpriteTutorial
