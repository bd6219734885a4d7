// Wrapping texts of any length and any bytes: lines within the width, nothing lost but spaces, a
// cut text ending with an ellipsis, and a cost that follows the length of the text.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "NativeTestSupport.h"
#include "engine/display/Text.h"
#include "engine/native/TextWrap.h"

using namespace engine;
using native::kEllipsis;
using native::textWidth;
using native::wrapText;

namespace {

// Font size and line width shared by the wrapping and the measuring calls; a line measured at
// another size than it was wrapped at would prove nothing.
constexpr double kSize = 15;
constexpr double kWidth = 200;

// Takes its text by value and erases in that copy. Wrapping may consume blanks where it breaks a
// line, so both sides of the comparison lose them; another byte lost, added or moved still shows.
std::string withoutBlanks(std::string s) {
    std::erase(s, ' ');
    std::erase(s, '\n');
    return s;
}

std::string repeat(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

TEST(TextWrap, LinesFitTheWidthKeepEveryCharacterAndACutTextEndsWithAnEllipsis) {
    nativetest::Screen screen;
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"words", repeat("plimmets are round and glossy ", 40)},
        {"one long word", std::string(3000, 'W')},
        {"two-byte characters", repeat("\xC3\xA9", 1500)},
        {"three-byte characters with spaces", repeat("\xE6\xBC\xA2\xE5\xAD\x97 ", 400)},
        {"line breaks and blank lines",
         repeat("first line\n\nthird one, longer than the width of the card\n", 20)},
        {"runs of spaces", repeat("a          b", 200)},
        {"bytes that are no UTF-8", std::string(3000, '\x80')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a line limit the whole text comes back. More than three lines are required, both
        // for the indexing below and so that the limit of three really has something to cut.
        auto lines = wrapText(c.text, kSystemFont, kSize, kWidth);
        ASSERT_GT(lines.size(), 3u);
        std::string joined;
        for (const auto& line : lines) {
            EXPECT_LE(textWidth(line, kSystemFont, kSize), kWidth) << line;
            joined += line;
        }
        EXPECT_EQ(withoutBlanks(joined), withoutBlanks(c.text));

        // The limit may change nothing but the last line kept: the first two equal those of the
        // full wrap, and the third gives up characters until the ellipsis fits the width too.
        auto cut = wrapText(c.text, kSystemFont, kSize, kWidth, 3);
        ASSERT_EQ(cut.size(), 3u);
        EXPECT_EQ(cut[0], lines[0]);
        EXPECT_EQ(cut[1], lines[1]);
        EXPECT_TRUE(cut[2].ends_with(kEllipsis)) << cut[2];
        EXPECT_LE(textWidth(cut[2], kSystemFont, kSize), kWidth) << cut[2];
    }
    // A text that fits in the lines allowed gets no ellipsis.
    EXPECT_EQ(wrapText("Close", kSystemFont, kSize, kWidth, 1), std::vector<std::string>{"Close"});
    EXPECT_EQ(wrapText("one\ntwo", kSystemFont, kSize, kWidth, 2), (std::vector<std::string>{"one", "two"}));
}

TEST(TextWrap, TheCostFollowsTheLengthOfTheText) {
    nativetest::Screen screen;
    using clock = std::chrono::steady_clock;
    // Times one complete wrap in milliseconds on a clock that does not jump.
    auto costOf = [](const std::string& text) {
        auto start = clock::now();
        auto lines = wrapText(text, kSystemFont, kSize, kWidth);
        EXPECT_FALSE(lines.empty());
        return std::chrono::duration<double, std::milli>(clock::now() - start).count();
    };
    costOf(std::string(1000, 'W'));  // the font is open
    for (const char* piece : {"W", "lorem ipsum "}) {
        SCOPED_TRACE(piece);
        // Dividing by the piece's size makes both texts about equally long in bytes: "W" is
        // repeated 10000 times, the 12 bytes of "lorem ipsum " 833 times, which is 9996 bytes.
        const double shorter = costOf(repeat(piece, 10000 / std::string(piece).size()));
        const double longer = costOf(repeat(piece, 40000 / std::string(piece).size()));
        // Four times the text costs about 4 times as much when the cost is linear and 16 times
        // when it is quadratic. With 2 ms for the shorter text the limit is 21 ms: 8 ms passes, 32
        // ms does not. The 5 ms absorb noise in very short timings.
        EXPECT_LT(longer, 8 * shorter + 5) << "10k: " << shorter << " ms, 40k: " << longer << " ms";
    }
}
