#include "game/Sprites/SpriteFusion.h"

#include <string>

#include "game/Constants.h"
#include "qvlibrary/QVUtil.h"

namespace game::SpriteFusion {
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
    const std::string description = std::string(gameResourcesPath) + "Game-sheet";
    std::tie(m.sheet, m.info) =
        qv::newImageSheet(std::string(gameResourcesFolder) + "Game-sheet.png", description);
    m.sequence = {.name = kFusionSequence,
                  .frames = m.info ? qv::frameIndexesFromImageSheetByFormat(m.info, "fusion_%d", 1, 3)
                                   : std::vector<int>{},
                  .time = 200,
                  .loopCount = 1};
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

}  // namespace game::SpriteFusion
