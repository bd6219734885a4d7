// The list of every picture the game asks for by name: the sheets with their frames (size in content
// points) and the loose images. The generator draws from it and the asset test checks against it.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace assetgen {

// One picture inside a sheet. Sizes are in points, so the pixel size follows from the variant's
// scale: bt_play_notpressed at 131 by 93 takes 262 by 186 pixels at scale 2. The mock-ups go the
// other way and divide the pixel sizes in the sheet's JSON by the scale.
struct FrameDef {
    std::string_view name;
    int width;
    int height;
};

// Ties a sheet's file name to its frames. The span does not own them; it views one of the constant
// arrays below, which live as long as the program. The mock-ups look a sheet up by name alone,
// without the folder, so two sheets must not share a name.
struct SheetDef {
    std::string_view folder;  // folder under the resource root ("assets/General")
    std::string_view name;    // "General" gives General.png / General.json and their suffixed variants
    std::span<const FrameDef> frames;
};

// A picture saved as a file of its own. drawImage in Pages.cpp decides from the name how to paint
// it, so an entry whose name fits none of the tests there is not painted and gets false back.
struct ImageDef {
    std::string_view folder;  // folder under the resource root ("assets/General", "qvlibrary/QVAssets")
    std::string_view name;    // file name without suffix and extension
    int width;
    int height;
    // Entries with four values take the default and are ordinary pictures; the three mask entries
    // spell out true.
    bool mask = false;  // white and opaque where content shows, transparent elsewhere
};

struct Variant {
    std::string_view suffix;
    int scale;  // pixels per content point
};

// The order counts: writeMockups takes the entry at index 1, so a variant inserted before it would
// change the size of the mock-ups. The 3 in the type has to grow with the list.
inline constexpr std::array<Variant, 3> kVariants{{{"", 1}, {"-ipad", 2}, {"-ipadhd", 4}}};

// The pressed and notpressed frames of a button have the same size, so a press does not move or
// resize it. Two corners lie flat at 186 by 111 and two stand upright at 111 by 186, so code that
// places them must read the size of the one it draws.
inline constexpr FrameDef kGeneralFrames[] = {
    {"0-fill", 1, 1},
    {"bg_title", 274, 52},
    {"bt_aqua_notpressed", 170, 48},
    {"bt_aqua_pressed", 170, 48},
    {"bt_blue_notpressed", 99, 82},
    {"bt_blue_pressed", 99, 82},
    {"bt_credits_notpressed", 140, 35},
    {"bt_credits_pressed", 140, 35},
    {"bt_facebook2_notpressed", 72, 98},
    {"bt_facebook2_pressed", 72, 98},
    {"bt_facebook_notpressed", 68, 72},
    {"bt_facebook_pressed", 68, 72},
    {"bt_gamecenter_notpressed", 73, 98},
    {"bt_gamecenter_pressed", 73, 98},
    {"bt_moregames_notpressed", 105, 97},
    {"bt_moregames_pressed", 105, 97},
    {"bt_no_notpressed", 82, 70},
    {"bt_no_pressed", 82, 70},
    {"bt_options_notpressed", 136, 104},
    {"bt_options_pressed", 136, 104},
    {"bt_play_notpressed", 131, 93},
    {"bt_play_pressed", 131, 93},
    {"bt_red_notpressed", 97, 80},
    {"bt_red_pressed", 97, 80},
    {"bt_stats_notpressed", 68, 72},
    {"bt_stats_pressed", 68, 72},
    {"bt_tutorial_notpressed", 109, 62},
    {"bt_tutorial_pressed", 109, 62},
    {"bt_yellow_notpressed", 101, 84},
    {"bt_yellow_pressed", 101, 84},
    {"bt_yes_notpressed", 82, 70},
    {"bt_yes_pressed", 82, 70},
    {"corner_topleft", 186, 111},
    {"corner_botright", 186, 111},
    {"corner_topright", 111, 186},
    {"corner_botleft", 111, 186},
    {"gridbar", 247, 13},
    {"logo_back", 320, 121},
    {"logo_letter1", 68, 68},
    {"logo_letter2", 68, 89},
    {"logo_letter3", 59, 66},
    {"logo_letter4", 63, 71},
    {"logo_letter5", 62, 62},
    {"logo_letter6", 52, 72},
    {"logo_letter7", 52, 100},
    {"lvlup_back", 146, 25},
    {"lvlup_bar", 146, 25},
};

// A frame is one board cell of 37 by 37 points, the step the mock-up uses between cells. The
// numbering has a gap: joker_1 is followed by joker_3, so a loop over the jokers cannot simply
// count up.
inline constexpr FrameDef kBlocksFrames[] = {
    {"aqua_0", 37, 37},       {"aqua_1", 37, 37},       {"aqua_2", 37, 37},       {"aqua_3", 37, 37},
    {"black_0", 37, 37},      {"black_1", 37, 37},      {"black_2", 37, 37},      {"black_3", 37, 37},
    {"blue_0", 37, 37},       {"blue_1", 37, 37},       {"blue_2", 37, 37},       {"blue_3", 37, 37},
    {"gold_0", 37, 37},       {"gold_1", 37, 37},       {"gold_2", 37, 37},       {"gold_3", 37, 37},
    {"green_0", 37, 37},      {"green_1", 37, 37},      {"green_2", 37, 37},      {"green_3", 37, 37},
    {"joker_0", 37, 37},      {"joker_1", 37, 37},      {"joker_3", 37, 37},      {"joker_4", 37, 37},
    {"joker_5", 37, 37},      {"joker_6", 37, 37},      {"orange_0", 37, 37},     {"orange_1", 37, 37},
    {"orange_2", 37, 37},     {"orange_3", 37, 37},     {"purple_0", 37, 37},     {"purple_1", 37, 37},
    {"purple_2", 37, 37},     {"purple_3", 37, 37},     {"red_0", 37, 37},        {"red_1", 37, 37},
    {"red_2", 37, 37},        {"red_3", 37, 37},        {"wall_type1_1", 37, 37}, {"wall_type1_2", 37, 37},
    {"wall_type1_3", 37, 37}, {"wall_type2_1", 37, 37}, {"wall_type2_2", 37, 37}, {"wall_type2_3", 37, 37},
    {"wall_type3_1", 37, 37}, {"wall_type3_2", 37, 37}, {"wall_type3_3", 37, 37}, {"wall_type3_4", 37, 37},
    {"wall_type3_5", 37, 37}, {"wall_type3_6", 37, 37}, {"wall_type3_7", 37, 37}, {"white_0", 37, 37},
    {"white_1", 37, 37},      {"white_2", 37, 37},      {"white_3", 37, 37},
};

// The grid frame is 306 by 305. Eight cells of 37 make 296, which leaves 5 points of tray at the
// left and right and 4.5 above and below. mask_grid in kImages has the same size and must change
// with it.
inline constexpr FrameDef kGameFrames[] = {
    {"0-fill", 1, 1},
    {"bt_getitem_notpressed", 67, 89},
    {"bt_getitem_pressed", 67, 89},
    {"bt_item_notpressed", 67, 87},
    {"bt_item_pressed", 67, 87},
    {"bt_item_notselected", 67, 87},
    {"bt_pause_notpressed", 47, 42},
    {"bt_pause_pressed", 47, 42},
    {"fusion_1", 124, 108},
    {"fusion_2", 124, 108},
    {"fusion_3", 124, 108},
    {"goal", 235, 91},
    {"grid", 306, 305},
    {"score", 135, 52},
    {"star", 13, 12},
    {"timer", 81, 26},
};

// The two lvl frames match in size, and so do the two pagecounter frames, so one state can replace
// the other in place.
inline constexpr FrameDef kLevelSelectionFrames[] = {
    {"bg_page", 304, 320},
    {"lvl_gray", 66, 67},
    {"lvl_purple", 66, 67},
    {"pagecounter_notselected", 31, 32},
    {"pagecounter_selected", 31, 32},
};

inline constexpr FrameDef kShopSelectionFrames[] = {
    {"bg_cell", 257, 315},
    {"classic_icon", 205, 152},
    {"level_icon", 194, 194},
};

// back_tuto is 2 points wider than the tutorial pages in kImages, 299 against 297, and just as
// high.
inline constexpr FrameDef kTutorialFrames[] = {
    {"back_tuto", 299, 342},      {"bt_tuto_notpressed", 102, 49}, {"bt_tuto_pressed", 102, 49},
    {"logo_brackwater", 238, 74}, {"logo_quorvel", 205, 114},      {"tutoplim_1", 98, 83},
    {"tutoplim_2", 98, 83},       {"tutoplim_3", 98, 83},          {"tutoplim_4", 98, 83},
    {"tutoplim_5", 98, 83},
};

// The screen kit's coins holder and its spinning coins stand in no sheet of the six; they get a sheet
// of their own beside the General sheet (and loose copies) so a build that shows the holder has them.
inline constexpr FrameDef kCoinsFrames[] = {
    {"bg_coin_holder", 90, 34}, {"bigcoin01", 40, 40}, {"bigcoin02", 40, 40},
    {"bigcoin03", 40, 40},      {"bigcoin04", 40, 40}, {"coin01", 24, 24},
    {"coin02", 24, 24},         {"coin03", 24, 24},    {"coin04", 24, 24},
};

// The spans take their lengths from the arrays, so a frame added above needs no change here.
// General and Coins share a folder and are told apart by file name.
inline constexpr SheetDef kSheets[] = {
    {"assets/General", "General", kGeneralFrames},
    {"assets/ScreenGame", "Blocks-sheet", kBlocksFrames},
    {"assets/ScreenGame", "Game-sheet", kGameFrames},
    {"assets/ScreenLevelSelection", "LevelSelection-sheet", kLevelSelectionFrames},
    {"assets/ScreenShopSelection", "ShopSelection-sheet", kShopSelectionFrames},
    {"assets/ScreenTutorial", "Tutorial-sheet", kTutorialFrames},
    {"assets/General", "Coins", kCoinsFrames},
};

// Some sizes repeat those of sheet frames and are kept equal by hand: mask_level_fill matches
// lvlup_back and lvlup_bar, and the coins and their holder match kCoinsFrames.
inline constexpr ImageDef kImages[] = {
    {"assets/General", "back_tile", 128, 128},
    {"assets/General", "mask_gameover", 320, 480, true},
    {"assets/General", "mask_level_fill", 146, 25, true},
    {"assets/ScreenGame", "mask_grid", 306, 305, true},
    {"assets/ScreenTutorial", "tutorial01", 297, 342},
    {"assets/ScreenTutorial", "tutorial02", 297, 342},
    {"assets/ScreenTutorial", "tutorial03", 297, 342},
    {"assets/ScreenTutorial", "tutorial04", 297, 342},
    {"assets/ScreenTutorial", "tutorial05", 297, 342},
    {"assets/ScreenTutorial", "tutorial06", 297, 342},
    {"assets/ScreenTutorial", "tutorial07", 297, 342},
    {"assets/General", "bg_coin_holder", 90, 34},
    {"assets/General", "coin01", 24, 24},
    {"assets/General", "coin02", 24, 24},
    {"assets/General", "coin03", 24, 24},
    {"assets/General", "coin04", 24, 24},
    {"assets/General", "bigcoin01", 40, 40},
    {"assets/General", "bigcoin02", 40, 40},
    {"assets/General", "bigcoin03", 40, 40},
    {"assets/General", "bigcoin04", 40, 40},
    {"assets", "Icon", 128, 128},
    {"qvlibrary/QVAssets", "QVClose_button", 44, 44},
};

}  // namespace assetgen
