#include "game/Sprites/SpriteTutorial.h"

#include <string>

#include "game/Constants.h"
#include "qvlibrary/QVUtil.h"

namespace game::SpriteTutorial {
namespace {

struct Module {
    bool loaded = false;
    std::shared_ptr<engine::ImageSheet> sheet;
    qv::SheetInfoRef info;
    engine::SpriteSequence sequence;
};

Module& module() {
    static Module m;
    return m;
}

}  // namespace

void load() {
    Module& m = module();
    if (m.loaded) return;
    m.loaded = true;
    const std::string description = std::string(tutorialScreenResourcesPath) + "Tutorial-sheet";
    std::tie(m.sheet, m.info) =
        qv::newImageSheet(std::string(tutorialScreenResourcesFolder) + "Tutorial-sheet.png", description);
    m.sequence = {.name = kTutoplimSequence,
                  .frames = m.info ? qv::frameIndexesFromImageSheetByFormat(m.info, "tutoplim_%d", 1, 5)
                                   : std::vector<int>{},
                  .time = 400,
                  .loopCount = 0,
                  .loopDirection = engine::LoopDirection::bounce};
}

std::shared_ptr<engine::Sprite> create() {
    load();
    Module& m = module();
    if (!m.sheet) return nullptr;
    return qv::newSprite(m.sheet, {m.sequence}, m.info);
}

const engine::SpriteSequence& sequence() {
    load();
    return module().sequence;
}

void unload() {
    module() = Module{};
}

}  // namespace game::SpriteTutorial
