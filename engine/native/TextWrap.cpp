#include "engine/native/TextWrap.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/display/Display.h"
#include "engine/display/Text.h"

namespace engine::native {

namespace {

TTF_Font* fontAt(const std::string& font, double size, double& scale) {
    long pixels = std::max(1L, std::lround(size));
    scale = size / double(pixels);  // measured as Text measures: at the size in points
    return display().fonts().font(font, int(pixels));
}

bool isContinuation(unsigned char c) {
    return (c & 0xc0) == 0x80;
}

// Length of the UTF-8 character that starts at i.
size_t charLength(std::string_view s, size_t i) {
    unsigned char c = s[i];
    size_t n = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
    return std::min(n, s.size() - i);
}

// The start of the character that holds byte i: at most three bytes back, so that bytes that are
// no UTF-8 cost nothing more.
size_t charStart(std::string_view s, size_t i) {
    for (size_t back = 0; back < 3 && i > 0 && i < s.size() && isContinuation(s[i]); ++back) --i;
    return i;
}

// Measures prefixes of one line of text with a suffix after them.
class Measure {
  public:
    Measure(const std::string& font, double size, double maxWidth, std::string_view suffix)
        : font_(font), size_(size), maxWidth_(maxWidth), suffix_(suffix) {}

    bool fits(std::string_view text) const {
        std::string line(text);
        line += suffix_;
        return textWidth(line, font_, size_) <= maxWidth_;
    }

    // The longest prefix of text, ending between characters and at most kMaxLineBytes long, that
    // fits with the suffix: a window that doubles while it fits, then halved down to the edge.
    size_t fittingPrefix(std::string_view text) const {
        const size_t limit = text.size() <= kMaxLineBytes ? text.size() : charStart(text, kMaxLineBytes);
        if (limit == 0) return 0;
        size_t lo = 0, hi = limit;  // lo fits, hi does not
        for (size_t window = 32;; window *= 2) {
            size_t end = window >= limit ? limit : charStart(text, window);
            if (end <= lo) end = std::min(limit, lo + charLength(text, lo));
            if (!fits(text.substr(0, end))) {
                hi = end;
                break;
            }
            lo = end;
            if (lo >= limit) return lo;
        }
        for (;;) {
            size_t mid = charStart(text, lo + (hi - lo) / 2);
            if (mid <= lo) mid = lo + charLength(text, lo);
            if (mid >= hi) return lo;
            (fits(text.substr(0, mid)) ? lo : hi) = mid;
        }
    }

  private:
    const std::string& font_;
    double size_;
    double maxWidth_;
    std::string_view suffix_;
};

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

double textWidth(const std::string& text, const std::string& font, double size) {
    if (text.empty()) return 0;
    double scale = 1;
    TTF_Font* f = fontAt(font, size, scale);
    int w = 0, h = 0;
    if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return w * scale;
}

double lineHeight(const std::string& font, double size) {
    double scale = 1;
    TTF_Font* f = fontAt(font, size, scale);
    return f ? TTF_FontHeight(f) * scale : size;
}

std::vector<std::string> wrapText(const std::string& text, const std::string& font, double size,
                                  double maxWidth, size_t maxLines) {
    std::vector<std::string> lines;
    if (maxLines == 0) return lines;
    const std::string_view all(text);
    const Measure plain(font, size, maxWidth, ""), withEllipsis(font, size, maxWidth, kEllipsis);
    size_t p = 0;
    bool paragraphStart = true;
    size_t newline = all.find('\n');
    for (;;) {
        const size_t end = newline == std::string_view::npos ? all.size() : newline;
        while (p < end && all[p] == ' ') ++p;
        std::string_view rest = all.substr(p, end - p);
        // The next paragraph; spaces that wrapped past a line's end make no line of their own.
        auto nextParagraph = [&] {
            p = newline + 1;
            newline = all.find('\n', p);
            paragraphStart = true;
        };
        if (rest.empty() && !paragraphStart) {
            if (newline == std::string_view::npos) return lines;
            nextParagraph();
            continue;
        }
        size_t take = plain.fittingPrefix(rest), next = take;
        const bool paragraphDone = take == rest.size();
        if (!paragraphDone) {
            if (take == 0) {
                take = next = charLength(rest, 0);  // not even one character fits: it goes alone
            } else if (rest[take] != ' ') {
                // Back to the last space, unless the word alone is wider than the line.
                size_t space = rest.substr(0, take).rfind(' ');
                if (space != std::string_view::npos) take = next = space;
            }
        }
        const bool more = newline != std::string_view::npos ||
                          (!paragraphDone && rest.find_first_not_of(' ', next) != std::string_view::npos);
        if (more && lines.size() + 1 == maxLines) {
            lines.emplace_back(trimRight(rest.substr(0, withEllipsis.fittingPrefix(rest))));
            lines.back() += kEllipsis;
            return lines;
        }
        lines.emplace_back(trimRight(rest.substr(0, take)));
        if (paragraphDone) {
            if (newline == std::string_view::npos) return lines;
            nextParagraph();
        } else {
            p += next;
            paragraphStart = false;
        }
    }
}

}  // namespace engine::native
