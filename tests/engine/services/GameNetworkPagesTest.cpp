// The game network's pages as HTML: texts from outside (a player's alias, a board's name, a
// status) reach them escaped and without control characters, so that nothing in a name can end
// or reshape the page.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/native/HtmlCheck.h"
#include "engine/services/GameNetworkPages.h"

using namespace engine;
using namespace std::string_literals;

TEST(GameNetworkPages, ControlCharactersInOutsideTextsNeverReachThePage) {
    std::vector<services::LeaderboardScores> boards{{.name = "CLASSIC\x07 NORMAL",
                                                     .scores = {{.player = "Bad\0Name"s, .score = 500},
                                                                {.player = "Second\r\n<b>", .score = 400},
                                                                {.player = "Third\x1b[2J\xc2\x85",
                                                                 .score = 300,
                                                                 .displayText = "3\x7f"
                                                                                "00"}}}};
    std::string html = services::leaderboardsPage(boards, "Scores", "Signed in as Ev\0il"s, {});
    EXPECT_TRUE(
        std::none_of(html.begin(), html.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7f; }));
    EXPECT_EQ(html.find("\xc2\x85"), std::string::npos);
    for (const char* text : {"CLASSIC NORMAL", "BadName", "Second&lt;b&gt;", "Third[2J", ">300<", "Evil"})
        EXPECT_NE(html.find(text), std::string::npos) << text;
    // The page the pop-up lays out holds every row.
    native::CheckedHtml checked = native::checkHtml(html);
    ASSERT_TRUE(checked) << checked.refusal;
    EXPECT_NE(checked.html.find("Third[2J"), std::string::npos);
}
