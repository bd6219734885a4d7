/*
 * Makes coin sprites from one shared Module that holds the opened sheet, its description and two
 * sequences. The sprite and sequence getters call load() first, so callers need no set-up step.
 * make() then puts a stored sequence on a new sprite. unload() resets the Module, and the next
 * getter opens the sheets again.
 */
#include "game/Sprites/SpriteCoins.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "game/Constants.h"
#include "qvlibrary/core/QVUtil.h"

namespace game::SpriteCoins {
namespace {

struct Module {
    bool loaded = false;
    std::shared_ptr<engine::ImageSheet> sheet;
    qv::SheetInfoRef info;
    engine::SpriteSequence coin;
    engine::SpriteSequence bigCoin;
};

Module& module() {
    static Module m;
    return m;
}

// The rest on the first frame comes only from repeating its name, so dropping a repeat shortens
// it.
const std::vector<std::string> kCoinFrames{"coin01", "coin01", "coin01", "coin01",
                                           "coin02", "coin03", "coin04"};
const std::vector<std::string> kBigCoinFrames{"bigcoin01", "bigcoin01", "bigcoin01", "bigcoin01",
                                              "bigcoin02", "bigcoin03", "bigcoin04"};

// Looks for "coin01" alone and takes it as proof of the whole set, big coins included. A null
// description counts as no coins.
bool hasCoins(const qv::SheetInfoRef& info) {
    return info && info->getFrameIndex("coin01").has_value();
}

std::shared_ptr<engine::Sprite> make(const engine::SpriteSequence& sequence, const char* function) {
    Module& m = module();
    // Both tests are needed: the General sheet may open yet hold no coins, which leaves a sheet
    // with empty frame lists.
    if (!m.sheet || sequence.frames.empty()) {
        engine::log::warning(std::string("WARNING : SpriteCoins : ") + function +
                             " - no sheet holds the coin frames!");
        return nullptr;
    }
    auto sprite = qv::newSprite(m.sheet, {sequence}, m.info);
    if (sprite) sprite->fields.set(kAnimationSpinField, sequence.name);
    return sprite;
}

}  // namespace

void load() {
    Module& m = module();
    if (m.loaded) return;
    // Set before the sheets are opened, so a failed attempt is not repeated at each call; unload()
    // allows another.
    m.loaded = true;
    std::tie(m.sheet, m.info) = qv::newImageSheet(std::string(generalResourcesFolder) + "General.png",
                                                  std::string(generalResourcesPath) + "General");
    if (!hasCoins(m.info)) {
        // Our build keeps the coins in a sheet of their own beside the General sheet.
        const std::string coins = std::string(generalResourcesPath) + "Coins";
        if (engine::files::exists(qv::descriptionPath(coins, ""))) {
            auto [sheet, info] = qv::newImageSheet(std::string(generalResourcesFolder) + "Coins.png", coins);
            // Sheet and description change together, because frame numbers looked up in one
            // description fit only its own sheet. If Coins lacks "coin01" too, the General pair
            // stays.
            if (hasCoins(info)) m.sheet = sheet, m.info = info;
        }
    }
    std::vector<int> coinFrames, bigCoinFrames;
    if (hasCoins(m.info)) {
        coinFrames = qv::frameIndexesFromImageSheetByName(m.info, kCoinFrames);
        bigCoinFrames = qv::frameIndexesFromImageSheetByName(m.info, kBigCoinFrames);
    }
    m.coin = {.name = kCoinSequence, .frames = coinFrames, .time = 1000};
    m.bigCoin = {.name = kBigCoinSequence, .frames = bigCoinFrames, .time = 1000};
}

std::shared_ptr<engine::Sprite> coin() {
    load();
    return make(module().coin, "coin");
}

std::shared_ptr<engine::Sprite> bigCoin() {
    load();
    return make(module().bigCoin, "bigCoin");
}

const engine::SpriteSequence& coinSequence() {
    load();
    return module().coin;
}

const engine::SpriteSequence& bigCoinSequence() {
    load();
    return module().bigCoin;
}

void unload() {
    // References handed out by coinSequence() and bigCoinSequence() stay valid, but show empty
    // sequences until the next load().
    module() = Module{};
}

}  // namespace game::SpriteCoins
