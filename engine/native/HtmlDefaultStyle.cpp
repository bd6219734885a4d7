/*
 * Supplies the built-in style sheet as one block of CSS text. HtmlPage.cpp loads it once as the
 * master sheet of the litehtml context its pages share, so a page's own rules are laid over these.
 */
#include "engine/native/HtmlDefaultStyle.h"

namespace engine::native {

// The text is a string literal: it lives as long as the process and the caller must not free it.
const char* htmlDefaultStyle() {
    // Notes belong out here, since whatever stands between the brackets becomes part of the sheet.
    // An em margin counts from the element's own font size: under a 16 pixel body an h2 is 24
    // pixels high with margins of 0.83 times 24, or 19.92. The rules for lists inside lists name
    // two elements, so they outrank the plain ul and ol rules and drop the inner margins.
    return R"CSS(
html { display: block; }
head, style, script, title, meta, link, base, noscript, template { display: none; }
body { display: block; margin: 8px; }
div, p, address, blockquote, center, dl, dt, dd, form, fieldset, figure, figcaption, header, footer,
section, article, nav, aside, main, h1, h2, h3, h4, h5, h6, hr, ol, ul, menu, pre { display: block; }
li { display: list-item; }
p, blockquote, dl, ol, ul, menu, pre, figure { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
small { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
center { text-align: center; }
ol, ul, menu { padding-left: 40px; }
ol { list-style-type: decimal; }
ul, menu { list-style-type: disc; }
ul ul, ol ul { list-style-type: circle; }
ul ul, ul ol, ol ul, ol ol { margin-top: 0; margin-bottom: 0; }
br { display: block; }
a { color: #1a5fb4; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
hr { border-top: 1px solid #b0b0b0; margin-top: 0.5em; margin-bottom: 0.5em; height: 0; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
button, input, select, textarea { display: inline-block; }
)CSS";
}

}  // namespace engine::native
