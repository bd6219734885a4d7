/*
 * Lists the block animations in a table of frame names and turns them into engine sequences
 * through one SheetSprites object that all the functions here share. The first call to load,
 * create or sequences opens the sheet and runs the lambda that converts names to frame indexes.
 * create then adds a pause to what that object returns, and unload makes the next call start over.
 */
#include "game/Sprites/SpriteBlock.h"

#include <string>

#include "game/Constants.h"
#include "game/Sprites/SheetSprites.h"

namespace game::SpriteBlock {
namespace {

// Frames are kept by name because their indexes are known only once a sheet description is open.
// The direction comes last and has a default, so forward rows can leave it out.
struct SequenceFrames {
    const char* name;
    std::vector<std::string> frames;
    double time;
    int loopCount;
    engine::LoopDirection direction = engine::LoopDirection::forward;
};

constexpr auto kBounce = engine::LoopDirection::bounce;

// Every sequence by the names of its frames.
const std::vector<SequenceFrames>& sequenceTable() {
    // A frame may be listed more than once: the selected red row runs red_0, red_2, red_0, red_3,
    // returning to red_0 between the two others. Rows marked kBounce list their frames in one
    // direction only.
    static const std::vector<SequenceFrames> table = {
        {kRedBlockSequence, {"red_0", "red_1"}, 350, 0},
        {kRedBlockSelectedSequence, {"red_0", "red_2", "red_0", "red_3"}, 500, 0},
        {kOrangeBlockSequence, {"orange_0", "orange_1"}, 350, 0},
        {kOrangeBlockSelectedSequence, {"orange_0", "orange_2", "orange_0", "orange_3"}, 500, 0},
        {kGreenBlockSequence, {"green_0", "green_1"}, 350, 0},
        {kGreenBlockSelectedSequence, {"green_0", "green_2", "green_0", "green_3"}, 500, 0},
        {kBlueBlockSequence, {"blue_0", "blue_1"}, 350, 0},
        {kBlueBlockSelectedSequence, {"blue_0", "blue_2", "blue_0", "blue_3"}, 500, 0},
        {kAquaBlockSequence, {"aqua_0", "aqua_1"}, 350, 0},
        {kAquaBlockSelectedSequence, {"aqua_0", "aqua_2", "aqua_0", "aqua_3"}, 500, 0},
        {kPurpleBlockSequence, {"purple_0", "purple_1"}, 350, 0},
        {kPurpleBlockSelectedSequence, {"purple_0", "purple_2", "purple_0", "purple_3"}, 500, 0},
        {kWhiteBlockSequence, {"white_0", "white_1"}, 350, 0},
        {kWhiteBlockSelectedSequence, {"white_0", "white_2", "white_0", "white_3"}, 500, 0},
        {kBlackBlockSequence, {"black_0", "black_1"}, 350, 0},
        {kBlackBlockSelectedSequence, {"black_0", "black_2", "black_0", "black_3"}, 500, 0},
        {kGoldBlockSequence, {"gold_0", "gold_1", "gold_2", "gold_3"}, 500, 0, kBounce},
        {kPurpleBrickBlockSequence, {"wall_type1_1", "wall_type1_2", "wall_type1_3"}, 600, 1, kBounce},
        {kGreyBrickBlockSequence, {"wall_type2_1", "wall_type2_2", "wall_type2_3"}, 600, 1, kBounce},
        {kCapsuleBlockSequence, {"wall_type3_1", "wall_type3_2", "wall_type3_3"}, 350, 1, kBounce},
        {kCapsuleBlockSelectedSequence,
         {"wall_type3_4", "wall_type3_5", "wall_type3_6", "wall_type3_7"},
         500,
         0},
        {kJokerBlockSequence, {"joker_4", "joker_5", "joker_4", "joker_6"}, 500, 0},
        {kJokerBlockSelectedSequence, {"joker_0", "joker_1", "joker_3"}, 350, 0},
    };
    return table;
}

SheetSprites& module() {
    // Built at the first call and kept for the whole run. unload keeps the lambda, so a later load
    // looks the names up again in the newly opened description.
    static SheetSprites m(
        gameResourcesFolder, gameResourcesPath, "Blocks-sheet", [](const qv::SheetInfoRef& info) {
            std::vector<engine::SpriteSequence> sequences;
            // Each row gives one sequence in table order. Without a description the sequence keeps
            // its name and timing but has no frames, so sequences() still lists every name.
            for (const SequenceFrames& entry : sequenceTable())
                sequences.push_back({.name = entry.name,
                                     .frames = info ? qv::frameIndexesFromImageSheetByName(info, entry.frames)
                                                    : std::vector<int>{},
                                     .time = entry.time,
                                     .loopCount = entry.loopCount,
                                     .loopDirection = entry.direction});
            return sequences;
        });
    return m;
}

}  // namespace

void load() {
    module().load();
}

std::shared_ptr<engine::Sprite> create() {
    auto sprite = module().create();
    // The sprite is null when the sheet did not open, and that null goes on to the caller.
    if (sprite) sprite->pause();
    return sprite;
}

const std::vector<engine::SpriteSequence>& sequences() {
    return module().sequences();
}
void unload() {
    module().unload();
}

}  // namespace game::SpriteBlock
