// XML through the real parser: what an answer holds is read wherever it stands, and what a request
// writes stays one well-formed line whatever its texts hold.

#include "engine/core/Xml.h"

#include <gtest/gtest.h>

namespace {

using engine::xml::Document;

TEST(Xml, ReadsTextsAndAttributesOfTheFirstElementOfAName) {
    auto doc = Document::parse(
        "<?xml version=\"1.0\"?><r><x:a id=\"1\">one <![CDATA[<two>]]> &amp; three</x:a><a id=\"2\">four</a>"
        "<b/></r>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->elementText("a"), "one <two> & three");  // a prefix is matched by the plain name
    EXPECT_EQ(doc->elementAttribute("a", "id"), "1");
    EXPECT_EQ(doc->elementText("x:a"), "one <two> & three");
    EXPECT_EQ(doc->elementText("b"), "");
    EXPECT_FALSE(doc->elementText("c"));
    EXPECT_FALSE(doc->elementAttribute("b", "id"));
    for (const char* bad : {"", "text", "<a>", "<a></b>", "<?xml version=\"1.0\"?>"})
        EXPECT_FALSE(Document::parse(bad)) << bad;
}

TEST(Xml, WritesOneLineWithItsDeclaration) {
    std::string text = engine::xml::write({.name = "P",
                                           .children = {{.name = "A", .text = "1 < 2 & \"x\""},
                                                        {.name = "B", .text = "x]]>y", .cdata = true},
                                                        {.name = "C"}}});
    EXPECT_EQ(
        text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><P><A>1 &lt; 2 &amp; \"x\"</A><B><![CDATA[x]]",
                   0),
        0u)
        << text;
    EXPECT_NE(text.find("<C></C></P>"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);
    auto back = Document::parse(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->elementText("B"), "x]]>y");
    EXPECT_EQ(back->elementText("A"), "1 < 2 & \"x\"");
}

}  // namespace
