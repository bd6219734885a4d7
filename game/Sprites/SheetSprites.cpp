/*
 * Opens one sheet on first use and serves sprites and sequences from it; create, sequences and
 * sheet all go through load, which does its work once until unload resets it.
 */
#include "game/Sprites/SheetSprites.h"

namespace game {

SheetSprites::SheetSprites(std::string folder, std::string resourcesPath, std::string sheetName,
                           BuildSequences build)
    : folder_(std::move(folder)),
      resourcesPath_(std::move(resourcesPath)),
      sheetName_(std::move(sheetName)),
      build_(std::move(build)) {}

void SheetSprites::load() {
    if (loaded_) return;
    // Set before the opening, so a sheet that fails to open is not tried again until unload.
    loaded_ = true;
    std::tie(sheet_, info_) = qv::newImageSheet(folder_ + sheetName_ + ".png", resourcesPath_ + sheetName_);
    sequences_ = build_(info_);
    if (sheet_) prepared_ = engine::SpriteSequences::prepare(*sheet_, sequences_);
}

std::shared_ptr<engine::Sprite> SheetSprites::create() {
    load();
    if (!sheet_) return nullptr;
    return qv::newSprite(sheet_, prepared_, info_);
}

const std::vector<engine::SpriteSequence>& SheetSprites::sequences() {
    load();
    return sequences_;
}

const std::shared_ptr<engine::ImageSheet>& SheetSprites::sheet() {
    load();
    return sheet_;
}

// References handed out earlier by sequences and sheet stay bound to these members and read empty
// until the next load.
void SheetSprites::unload() {
    loaded_ = false;
    sheet_.reset();
    info_.reset();
    sequences_.clear();
    prepared_.reset();
}

}  // namespace game
