/*
 * Checks how the game's constants relate to one another: screen module names built from their
 * folders, block type lists with their order, keys and their texts, and the empty cell. The tests
 * share no state and read the constants directly, so they need no runtime or stage. A renamed
 * folder or a reordered list shows up here first.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/Constants.h"

using namespace game;

TEST(Constants, ScreenModulesAreTheirFolderFollowedByTheFolderName) {
    struct Case {
        std::string folder, module;
    };
    const Case cases[] = {
        {gameScreenPath, gameScreenModule},
        {settingsScreenFolder, settingsScreenModule},
        {homeScreenFolder, homeScreenModule},
        {creditsScreenFolder, creditsScreenModule},
        {lobbyScreenFolder, lobbyScreenModule},
        {pauseScreenFolder, pauseScreenModule},
        {gameOverScreenFolder, gameOverScreenModule},
        {levelSelectionScreenFolder, levelSelectionScreenModule},
        {tutorialScreenFolder, tutorialScreenModule},
    };
    for (const auto& c : cases) {
        // Fatal, because the next line cuts the prefix off by length, and substr throws if the
        // folder is shorter than that.
        ASSERT_EQ(c.folder.substr(0, std::string(screensPath).size()), screensPath);
        std::string name = c.folder.substr(std::string(screensPath).size());
        name.pop_back();  // the trailing dot
        // If the prefix were "p." and the folder "p.Home.", name would be "Home" and the module
        // "p.Home.Home".
        EXPECT_EQ(c.module, c.folder + name);
    }
}

TEST(Constants, BlockTypeListsHoldTheirTypesInOrder) {
    ASSERT_EQ(kBlockTypes.size(), 11u);
    // Type 6 is the last of kSimpleBlockTypes, so neither list can stand in for the other.
    EXPECT_FALSE(isTypeIn(kBlockType6, kBlockTypes));
    EXPECT_FALSE(isTypeIn(kJokerType, kBlockTypes));
    EXPECT_EQ(TypeList(kBlockTypes.begin(), kBlockTypes.begin() + 4),
              (TypeList{kBlockType1, kBlockType2, kBlockType3, kBlockType4}));
    EXPECT_EQ(kBlockTypes[4], kBlockType5);
    EXPECT_EQ(kBlockTypes[10], kCapsuleType);
    EXPECT_EQ(kSimpleBlockTypes.size(), 6u);
    EXPECT_EQ(kSimpleBlockTypes.back(), kBlockType6);
    EXPECT_EQ(kDoubleBlockTypes, (TypeList{kDoubleBlockType1, kDoubleBlockType2}));
    EXPECT_EQ(kStillBlockTypes, (TypeList{kBrickType1, kBrickType2}));
}

TEST(Constants, KeysHoldTheirOwnNamesAndNotificationsTheirEventNames) {
    EXPECT_STREQ(kGameModeClassic, "kGameModeClassic");
    EXPECT_STREQ(kCreditJoker, "kCreditJoker");
    // The text differs from the constant's name here, so senders and listeners must share the
    // constant.
    EXPECT_STREQ(kGridJoinedBlocksNotification, "joinedBlock");
    EXPECT_STREQ(kExitGameNotification, "kExitGameNotification");
    EXPECT_STREQ(kControlEvent, "control");
    EXPECT_STREQ(generalSheetName, "assets.General.General");
}

TEST(Constants, EmptyCellHasNoTypeAndIsComparedByIdentity) {
    EXPECT_TRUE(kEmpty().get("type").isNil());
    EXPECT_TRUE(isEmptyCell(engine::Value(kEmpty())));
    EXPECT_FALSE(isEmptyCell(engine::Value(engine::Table())));  // another empty record is not the empty cell
    EXPECT_FALSE(isTypeIn(kEmpty().text("type"), kSimpleBlockTypes));
}
