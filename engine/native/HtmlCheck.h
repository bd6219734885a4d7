#pragma once
// What a page costs, measured on the tree of the HTML parser that liblitehtml parses with (gumbo),
// before liblitehtml sees it: how deep its elements nest and how many boxes it lays out. A page
// within the limits is handed on rebuilt from that tree (every element opened and closed, text
// escaped, no comments or scripts), so that what liblitehtml parses is exactly what was measured
// and parses without errors. The parser itself runs within a work and a memory budget.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::native {

// Larger pages are refused unparsed. Ad banners and the game network's pages take a few KiB, the
// More Games page some tens.
inline constexpr size_t kMaxPageBytes = 256 * 1024;
// The parser's worst case grows with the page's length times how deep it nests, which the count
// of its '<' bounds: past this product a page may take longer than a frame to parse (about 15 ms
// at the limit on the worst forms, release build). A page of 30 KiB may hold 2,000 tags.
inline constexpr uint64_t kMaxParseWork = 60'000'000;
// What the parser may hold while it parses: a page within the other limits needs a few MiB; a
// page that makes the parser copy its elements over and over (misnested formatting) is cut off.
inline constexpr size_t kMaxParseMemory = 16 * 1024 * 1024;
// Elements deeper than this are refused: the layout walks the tree recursively, and a few
// thousand levels exhaust the stack. Real pages nest a few dozen deep.
inline constexpr size_t kMaxPageDepth = 256;
// Boxes (elements, words and the spaces between them) the layout places one by one: it costs
// about 4 microseconds a box to lay out and draw (release build), so this many fill a frame of
// 16 ms. An ordinary page has a few hundred.
inline constexpr size_t kMaxPageBoxes = 4000;

struct CheckedHtml {
    std::string html;     // the page to lay out, when it may be
    std::string refusal;  // why it may not ("nested more than 256 elements deep"); "" when it may
    size_t depth = 0;     // how deeply the parser's elements nest (html is 1)
    size_t boxes = 0;
    explicit operator bool() const { return refusal.empty(); }
};

// The bytes of a page as they came, NUL bytes and all.
CheckedHtml checkHtml(std::string_view page);

}  // namespace engine::native
