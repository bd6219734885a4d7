// Pages measured on the parser's own tree before they are laid out: the forms of markup that a
// counter of tags reads otherwise than the parser (comments, foreign content, raw text), pages
// whose parsing itself would run away, and what is handed on to the layout.

#include <gtest/gtest.h>

#include <string>

#include "engine/native/HtmlCheck.h"
#include "tests/engine/native/NativeTestSupport.h"

using namespace engine::native;
using nativetest::repeat;

TEST(HtmlCheck, DepthIsThatOfTheParsersTreeWhateverComesBeforeTheElements) {
    // The first four once hid what followed them from the depth guard; the others hide markup,
    // or make it text, for a reader that does not follow the parser's states. Whatever the parser
    // makes of them, a page is refused exactly when its tree is too deep.
    const char* forms[] = {
        "",
        "<!-->",
        "<!--->",
        "<!-- -- --!>",
        "<svg><script/>",
        "<svg><title>",
        "<svg><style>",
        "<math><mi><mglyph><style>",
        "<![CDATA[ x ]]>",
        "</ x>",
        "<?php x ?>",
        "<script><!--<script></script>--></script>",
        "<textarea></textarea>",
        "<noscript>",
        "<table><caption>",
        "<select><option>",
        "<DIV CLASS=x/>",
        "<b><i></b></i>",
    };
    for (size_t i = 0; i < std::size(forms); ++i) {
        SCOPED_TRACE(forms[i]);
        for (size_t n : {200, 300, 1000, 100000}) {
            CheckedHtml checked = checkHtml(forms[i] + repeat("<div>", n) + "text");
            if (checked) {
                EXPECT_LE(checked.depth, kMaxPageDepth);
                // And what the layout gets measures the same.
                EXPECT_EQ(checkHtml(checked.html).depth, checked.depth);
            }
            if (i < 5) {
                EXPECT_EQ(bool(checked), n == 200) << n << ": " << checked.refusal;
                if (n == 200) {
                    EXPECT_EQ(checked.depth, 202u);  // html, body, the divs
                }
            }
        }
    }
    EXPECT_EQ(checkHtml(repeat("<span>", 300)).refusal, "nested more than 256 elements deep");
    // Text that is no markup nests nothing.
    CheckedHtml script = checkHtml("<script>" + repeat("<div>", 1000) + "</script><style>" +
                                   repeat("<b>", 1000) + "</style><p>x</p>");
    ASSERT_TRUE(script) << script.refusal;
    EXPECT_EQ(script.depth, 3u);
}

TEST(HtmlCheck, PagesThatWouldMakeTheParserRunAwayAreRefusedBeforeOrWhileItParses) {
    std::string misnested = "<p>";  // every paragraph rebuilds all the formatting closed before it
    for (int i = 0; i < 200; ++i) misnested += "<b id=" + std::to_string(i) + ">";
    misnested += repeat("<p>x", 3000);
    struct Case {
        std::string page;
        std::string why;
    };
    const Case cases[] = {
        {std::string(kMaxPageBytes + 1, 'x'), "over 256 KiB"},
        {repeat("<i>", 2000) + std::string(100000, 'x'), "too many tags for its length"},
        {misnested, "need too much memory"},
        {"<p>" + repeat("word ", 2500), "over 4000 boxes"},
        {repeat("<div>ad</div>", 10000), "too many tags for its length"},
    };
    for (const Case& c : cases) {
        CheckedHtml checked = checkHtml(c.page);
        EXPECT_NE(checked.refusal.find(c.why), std::string::npos) << checked.refusal;
        EXPECT_TRUE(checked.html.empty());
    }
}

TEST(HtmlCheck, TheLayoutGetsThePageRebuiltWholeWithoutNulsCommentsOrScripts) {
    std::string page =
        "<html><head><title>A &amp; B</title><style>p > b { color: red }</style></head>"
        "<body><p id=\"one\" title='a \"q\" &amp; b'>first<!-- note --></p>" +
        std::string(1, '\0') +
        "<script>alert(1)</script><p>after the NUL</p><svg><text>x</text></svg>"
        "<table><td>cell</table><plaintext><b>";
    CheckedHtml checked = checkHtml(page);
    ASSERT_TRUE(checked) << checked.refusal;
    EXPECT_EQ(checked.html,
              "<html><head><title>A &amp; B</title><style>p > b { color: red }</style></head>"
              "<body><p id=\"one\" title=\"a &quot;q&quot; &amp; b\">first</p><p>after the NUL</p>"
              "<svg></svg><table><tbody><tr><td>cell</td></tr></tbody></table><pre>&lt;b&gt;</pre>"
              "</body></html>");
    // What it is handed parses back into the same tree.
    CheckedHtml again = checkHtml(checked.html);
    EXPECT_EQ(again.html, checked.html);
    EXPECT_EQ(again.depth, checked.depth);
    EXPECT_EQ(again.boxes, checked.boxes);
}
