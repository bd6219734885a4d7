#pragma once
// The style every page starts from (what a browser gives elements before the page's own CSS):
// block and list elements, headings, tables, links, hidden head elements.

namespace engine::native {

const char* htmlDefaultStyle();

}  // namespace engine::native
