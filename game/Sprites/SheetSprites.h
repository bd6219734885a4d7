#pragma once
// What every sprite module of the game holds: one sheet, opened at the first use, and the
// sequences built from its description. The modules differ only in the sheet and the sequences.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/ImageSheet.h"
#include "engine/display/Sprite.h"
#include "qvlibrary/core/QVUtil.h"

namespace game {

class SheetSprites {
  public:
    // The description is absent when the sheet could not be opened; build then gets a null one.
    using BuildSequences = std::function<std::vector<engine::SpriteSequence>(const qv::SheetInfoRef&)>;

    // folder: "assets/ScreenGame/"; resourcesPath: "assets.ScreenGame."; sheetName: "Game-sheet".
    SheetSprites(std::string folder, std::string resourcesPath, std::string sheetName, BuildSequences build);

    // Opens the sheet and builds the sequences, once.
    void load();
    // A new sprite over every sequence (selected on the first, not playing); null without the sheet.
    std::shared_ptr<engine::Sprite> create();
    const std::vector<engine::SpriteSequence>& sequences();
    const std::shared_ptr<engine::ImageSheet>& sheet();
    // Forgets the opened sheet (tests that change the image variant).
    void unload();

  private:
    std::string folder_, resourcesPath_, sheetName_;
    BuildSequences build_;
    bool loaded_ = false;
    std::shared_ptr<engine::ImageSheet> sheet_;
    qv::SheetInfoRef info_;
    std::vector<engine::SpriteSequence> sequences_;
    std::shared_ptr<const engine::SpriteSequences> prepared_;  // shared by every sprite made here
};

}  // namespace game
