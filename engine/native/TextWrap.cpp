/*
 * Splits the text at line breaks, then fills each paragraph's lines greedily word by word. Each
 * candidate line is measured whole with SDL_ttf, so the result depends on the font and size, not
 * on character counts.
 */
#include "engine/native/TextWrap.h"

#include <SDL_ttf.h>

#include <cmath>

#include "engine/display/Display.h"
#include "engine/display/Text.h"

namespace engine::native {

double textWidth(const std::string& text, const std::string& font, double size) {
    if (text.empty()) return 0;
    // Fonts are opened at a whole size of at least 1. The width is scaled back afterwards: 100
    // pixels measured at 12 for a size of 12.4 give about 103.3.
    long pixels = std::max(1L, std::lround(size));
    TTF_Font* f = display().fonts().font(font, int(pixels));
    int w = 0, h = 0;
    if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return w * size / double(pixels);  // measured as Text measures: at the size in points
}

namespace {

// Length of the UTF-8 character that starts at i.
size_t charLength(const std::string& s, size_t i) {
    unsigned char c = s[i];
    // The lead byte gives the length: 0xC3 starts two bytes, 0xE2 three. The limit below keeps a
    // character cut off at the end inside the string.
    size_t n = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
    return std::min(n, s.size() - i);
}

void wrapParagraph(const std::string& text, const std::string& font, double size, double maxWidth,
                   std::vector<std::string>& lines) {
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        size_t space = text.find(' ', i);
        std::string word = text.substr(i, space == std::string::npos ? std::string::npos : space - i);
        i = space == std::string::npos ? text.size() : space + 1;
        // Repeated spaces yield empty words; skipping them leaves one space between words.
        if (word.empty()) continue;
        std::string candidate = line.empty() ? word : line + " " + word;
        if (textWidth(candidate, font, size) <= maxWidth) {
            line = std::move(candidate);
            continue;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
        // A word wider than the line on its own is cut between characters.
        while (textWidth(word, font, size) > maxWidth) {
            size_t cut = 0;
            while (cut < word.size()) {
                size_t next = cut + charLength(word, cut);
                // The first character is taken whatever its width, so each piece makes progress
                // even when maxWidth is 0.
                if (cut > 0 && textWidth(word.substr(0, next), font, size) > maxWidth) break;
                cut = next;
            }
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        line = std::move(word);
    }
    // Pushed even when empty, so "a\n\nb" gives three lines with a blank one between.
    lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> wrapText(const std::string& text, const std::string& font, double size,
                                  double maxWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        wrapParagraph(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start), font,
                      size, maxWidth, lines);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace engine::native
