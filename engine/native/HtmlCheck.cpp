#include "engine/native/HtmlCheck.h"

#include <gumbo.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

namespace engine::native {

namespace {

// ---------------------------------------------------------------- the parser's memory

// Every block the parser asks for, so that all of them can be freed at once: when the parser
// passes its budget it is left (longjmp) without freeing anything itself, and a finished tree is
// freed without the parser's own recursive walk, which a deep tree would overflow.
struct alignas(std::max_align_t) Block {
    Block* previous;
    Block* next;
    size_t size;
};

struct ParseMemory {
    Block* newest = nullptr;
    size_t live = 0;
    std::jmp_buf* escape = nullptr;

    ~ParseMemory() {
        while (newest) {
            Block* older = newest->next;
            std::free(newest);
            newest = older;
        }
    }
};

void* allocate(void* userdata, size_t size) {
    auto* memory = static_cast<ParseMemory*>(userdata);
    void* raw = memory->live + size <= kMaxParseMemory ? std::malloc(sizeof(Block) + size) : nullptr;
    if (!raw) std::longjmp(*memory->escape, 1);
    auto* block = new (raw) Block{nullptr, memory->newest, size};
    if (memory->newest) memory->newest->previous = block;
    memory->newest = block;
    memory->live += size;
    return block + 1;
}

void deallocate(void* userdata, void* pointer) {
    if (!pointer) return;
    auto* memory = static_cast<ParseMemory*>(userdata);
    Block* block = static_cast<Block*>(pointer) - 1;
    (block->previous ? block->previous->next : memory->newest) = block->next;
    if (block->next) block->next->previous = block->previous;
    memory->live -= block->size;
    std::free(block);
}

// The parser's tree, or nullptr when it needed more memory than the budget. Nothing with a
// destructor lives in this frame, which the allocator may leave by longjmp.
GumboOutput* parseWithin(ParseMemory* memory, GumboOptions* options, const char* data, size_t size) {
    std::jmp_buf escape;
    memory->escape = &escape;
    options->allocator = allocate;
    options->deallocator = deallocate;
    options->userdata = memory;
    if (setjmp(escape) != 0) return nullptr;
    return gumbo_parse_with_options(options, data, size);
}

// ---------------------------------------------------------------- walking the tree

const GumboVector* childrenOf(const GumboNode* node) {
    switch (node->type) {
        case GUMBO_NODE_DOCUMENT:
            return &node->v.document.children;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            return &node->v.element.children;
        default:
            return nullptr;
    }
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The layout makes a box of every word and every run of spaces.
size_t textBoxes(const char* text) {
    size_t boxes = 0;
    bool inWord = false, inSpace = false;
    for (const char* c = text; *c; ++c) {
        bool space = isSpace(*c);
        if (space && !inSpace) ++boxes;
        if (!space && !inWord) ++boxes;
        inSpace = space, inWord = !space;
    }
    return boxes;
}

struct Measure {
    size_t depth = 0, boxes = 0;
};

// Depth and boxes of the whole tree, counting every element (templates too).
Measure measure(const GumboNode* root) {
    Measure m;
    std::vector<std::pair<const GumboNode*, size_t>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE)
            m.boxes += textBoxes(node->v.text.text);
        if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            ++m.boxes;
            m.depth = std::max(m.depth, depth);
        }
        if (const GumboVector* children = childrenOf(node))
            for (unsigned i = 0; i < children->length; ++i)
                stack.emplace_back(static_cast<const GumboNode*>(children->data[i]), depth + 1);
    }
    return m;
}

// ---------------------------------------------------------------- writing the tree back

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
}

std::string lowerName(std::string_view name) {
    std::string out;
    for (char c : name) out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (out.empty() || !(out[0] >= 'a' && out[0] <= 'z') || !std::all_of(out.begin(), out.end(), isNameChar))
        return {};
    return out;
}

std::string tagName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
    GumboStringPiece original = element.original_tag;
    if (original.length == 0) return "span";
    gumbo_tag_from_original_text(&original);
    std::string name = lowerName(std::string_view(original.data, original.length));
    return name.empty() ? "span" : name;
}

bool isVoid(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_AREA:
        case GUMBO_TAG_BASE:
        case GUMBO_TAG_BASEFONT:
        case GUMBO_TAG_BGSOUND:
        case GUMBO_TAG_BR:
        case GUMBO_TAG_COL:
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_FRAME:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_IMG:
        case GUMBO_TAG_INPUT:
        case GUMBO_TAG_KEYGEN:
        case GUMBO_TAG_LINK:
        case GUMBO_TAG_META:
        case GUMBO_TAG_PARAM:
        case GUMBO_TAG_SOURCE:
        case GUMBO_TAG_TRACK:
        case GUMBO_TAG_WBR:
            return true;
        default:
            return false;
    }
}

// Elements whose text the parser takes as it stands (no markup, no character references).
bool isRawText(GumboTag tag) {
    return tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_XMP || tag == GUMBO_TAG_IFRAME ||
           tag == GUMBO_TAG_NOEMBED || tag == GUMBO_TAG_NOFRAMES;
}

void escapeInto(std::string& out, const char* text, bool attribute) {
    for (const char* c = text; *c; ++c) {
        switch (*c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += attribute ? "<" : "&lt;";
                break;
            case '>':
                out += attribute ? ">" : "&gt;";
                break;
            case '"':
                out += attribute ? "&quot;" : "\"";
                break;
            default:
                out += *c;
        }
    }
}

// The tree as HTML that parses back into it; nothing when that comes out larger than `limit`.
// Left out: comments, scripts, templates and what lies inside SVG and MathML (the layout draws
// none of them).
std::optional<std::string> rebuild(const GumboOutput& output, size_t limit) {
    std::string out;
    const GumboDocument& document = output.document->v.document;
    if (document.doc_type_quirks_mode != GUMBO_DOCTYPE_QUIRKS) out += "<!DOCTYPE html>";
    struct Open {
        const GumboNode* node;
        size_t next;
        std::string end;  // the end tag, written after the children
    };
    std::vector<Open> stack{{output.document, 0, {}}};
    while (!stack.empty()) {
        if (out.size() > limit) return std::nullopt;
        Open& open = stack.back();
        const GumboVector* children = childrenOf(open.node);
        bool foreign = open.node->type == GUMBO_NODE_ELEMENT &&
                       open.node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML;
        if (!children || foreign || open.next >= children->length) {
            out += open.end;
            stack.pop_back();
            continue;
        }
        const GumboNode* child = static_cast<const GumboNode*>(children->data[open.next++]);
        GumboTag parentTag =
            open.node->type == GUMBO_NODE_ELEMENT ? open.node->v.element.tag : GUMBO_TAG_UNKNOWN;
        switch (child->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
                if (parentTag == GUMBO_TAG_SCRIPT) break;
                if (isRawText(parentTag))
                    out += child->v.text.text;
                else
                    escapeInto(out, child->v.text.text, false);
                break;
            case GUMBO_NODE_ELEMENT: {
                const GumboElement& e = child->v.element;
                if (e.tag == GUMBO_TAG_SCRIPT) break;
                bool html = e.tag_namespace == GUMBO_NAMESPACE_HTML;
                // Foreign content is kept as its empty root only; a <plaintext> would swallow the
                // end tags that follow it.
                std::string name = html ? (e.tag == GUMBO_TAG_PLAINTEXT ? "pre" : tagName(e))
                                        : (e.tag == GUMBO_TAG_SVG    ? "svg"
                                           : e.tag == GUMBO_TAG_MATH ? "math"
                                                                     : "");
                if (name.empty()) break;
                out += "<" + name;
                for (unsigned i = 0; i < e.attributes.length; ++i) {
                    const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
                    std::string attribute = lowerName(a->name);
                    if (attribute.empty()) continue;
                    out += " " + attribute + "=\"";
                    escapeInto(out, a->value, true);
                    out += "\"";
                }
                out += ">";
                if (!html || !isVoid(e.tag)) stack.push_back({child, 0, "</" + name + ">"});
                break;
            }
            default:  // comments, CDATA, templates
                break;
        }
    }
    if (out.size() > limit) return std::nullopt;
    return out;
}

CheckedHtml refused(std::string why) {
    CheckedHtml c;
    c.refusal = std::move(why);
    return c;
}

// The parser's tree of the text, measured, or why it could not be made.
struct Parsed {
    ParseMemory memory;  // the tree's memory, freed with it
    GumboOutput* output = nullptr;
    Measure measured;
};

void parse(Parsed& parsed, std::string_view text, int maxErrors) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = maxErrors;
    parsed.output = parseWithin(&parsed.memory, &options, text.data(), text.size());
    if (parsed.output) parsed.measured = measure(parsed.output->document);
}

std::string tooLarge(const char* what) {
    return std::string("larger than a frame can lay out (") + what + ")";
}

std::optional<std::string> overLimits(const Measure& m) {
    if (m.depth > kMaxPageDepth)
        return "nested more than " + std::to_string(kMaxPageDepth) + " elements deep";
    if (m.boxes > kMaxPageBoxes)
        return tooLarge(("over " + std::to_string(kMaxPageBoxes) + " boxes").c_str());
    return std::nullopt;
}

}  // namespace

CheckedHtml checkHtml(std::string_view page) {
    if (page.size() > kMaxPageBytes)
        return refused(tooLarge(("over " + std::to_string(kMaxPageBytes / 1024) + " KiB").c_str()));
    uint64_t tags = std::count(page.begin(), page.end(), '<');
    if (tags * page.size() > kMaxParseWork) return refused(tooLarge("too many tags for its length"));

    std::string rebuilt;
    {
        // Errors are not recorded: each would copy the parser's stack of open elements.
        Parsed first;
        parse(first, page, 0);
        if (!first.output) return refused(tooLarge("its elements need too much memory"));
        if (auto why = overLimits(first.measured)) return refused(*why);
        auto text = rebuild(*first.output, 2 * kMaxPageBytes);
        if (!text) return refused(tooLarge("its elements need too much memory"));
        rebuilt = std::move(*text);
    }
    // The rebuilt page parsed again as liblitehtml will parse it (its options, errors recorded),
    // so that its tree and its memory are the ones measured.
    Parsed second;
    parse(second, rebuilt, kGumboDefaultOptions.max_errors);
    if (!second.output) return refused(tooLarge("its elements need too much memory"));
    if (auto why = overLimits(second.measured)) return refused(*why);
    CheckedHtml checked;
    checked.html = std::move(rebuilt);
    checked.depth = second.measured.depth;
    checked.boxes = second.measured.boxes;
    return checked;
}

}  // namespace engine::native
