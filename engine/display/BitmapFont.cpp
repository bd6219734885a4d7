/*
 * Turns a font name into positioned, drawable glyphs. BitmapFont::get looks in a cache, then for a
 * font description file that parse reads, and last has fromFamily rasterise a font onto one page.
 * All three sources give the same glyph table, with metrics in layout units and page rectangles in
 * pixels. BitmapText::layout walks the decoded text once and stores unscaled glyph positions,
 * which drawSelf scales and draws. Whatever changes the text or its spacing must run layout again,
 * while a change of scale only updates the size.
 */
#include "engine/display/BitmapFont.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/DrawContext.h"
#include "engine/display/Text.h"

namespace engine {

namespace {

// Each character has its own half of the key, so order counts: 'A' then 'V' gives
// 0x0000004100000056, while 'V' then 'A' gives another key.
uint64_t pairKey(char32_t a, char32_t b) {
    return (uint64_t(a) << 32) | uint64_t(b);
}

// The first byte tells the length and the later ones carry six bits each: U+00E9 becomes 0xC3
// 0xA9.
std::string encodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// The key=value pairs of one line of a font file; values may be quoted.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && line[i] == ' ') ++i;
        size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ') ++i;
        std::string key = line.substr(keyStart, i - keyStart);
        // A word without '=', such as the tag that starts the line, is dropped. The index now
        // stands on a space or at the end, so the loop still moves on.
        if (i >= n || line[i] != '=') continue;
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line; i then passes n and ends the loop.
            if (close == std::string::npos) close = n;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t start = i;
            while (i < n && line[i] != ' ') ++i;
            value = line.substr(start, i - start);
        }
        out[key] = value;
    }
    return out;
}

// The fallback serves for a missing key, for text that does not start with a number, and for NaN
// or infinity. Trailing text is ignored, so "12px" reads as 12.
double num(const std::map<std::string, std::string>& f, const char* key, double fallback = 0) {
    auto it = f.find(key);
    if (it == f.end()) return fallback;
    char* end = nullptr;
    double v = std::strtod(it->second.c_str(), &end);
    return end == it->second.c_str() || !std::isfinite(v) ? fallback : v;
}

std::map<std::string, std::shared_ptr<BitmapFont>>& cache() {
    static std::map<std::string, std::shared_ptr<BitmapFont>> fonts;
    return fonts;
}

bool ttfReady() {
    // The static runs this once, so a failed start is remembered too and not tried again.
    static bool ready = TTF_WasInit() || TTF_Init() == 0;
    return ready;
}

}  // namespace

// A malformed sequence costs one replacement character and one byte, so decoding picks up again at
// the next byte: 0xC3 followed by '(' gives U+FFFD and then '('.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        // Keeps the payload bits of the first byte: the mask is 0x1F for one following byte, 0x0F
        // for two and 0x07 for three.
        char32_t cp = extra <= 0 ? c : char32_t(c & (0x7F >> (extra + 1)));
        // A sequence cut off by the end of the text fails here, before the loop could read past
        // it.
        bool ok = extra >= 0 && i + size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(s[i + size_t(k)]);
            ok = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!ok) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += cp;
        i += size_t(extra) + 1;
    }
    return out;
}

// ---------------------------------------------------------------- BitmapFont

std::shared_ptr<BitmapFont> BitmapFont::get(const std::string& name, int resolution) {
    resolution = std::max(1, resolution);
    // A family font is rasterised for the window's scale, so a change of window makes a new one.
    double density = std::max(1.0, display().scaling().scale);
    std::ostringstream key;
    key << display().resourceDirectory() << '|' << name << '|' << resolution << '|' << density;
    auto& fonts = cache();
    if (auto it = fonts.find(key.str()); it != fonts.end()) return it->second;

    std::shared_ptr<BitmapFont> font;
    std::string base = name;
    // "score.fnt" and "score" lead to the same files, though each spelling has its own cache
    // entry.
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".fnt") == 0) base.resize(base.size() - 4);
    std::error_code ec;
    // Returns true once the file exists, even if parse gave null, so a font file that cannot be
    // used does not fall through to the family lookup.
    auto tryFile = [&](const std::string& relative, double unitsPerPixel) {
        std::string path = display().resourcePath(relative);
        if (!std::filesystem::is_regular_file(path, ec)) return false;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        std::string folder = std::filesystem::path(relative).parent_path().string();
        font = parse(text.str(), folder, name, unitsPerPixel);
        return true;
    };
    // Layout units grow with the resolution. At resolution 2 the "@2x" file counts one unit per
    // pixel and the plain file two, so a 20 pixel glyph in the first and a 10 pixel glyph in the
    // second both measure 20 units.
    bool found = (resolution > 1 && tryFile(base + "@2x.fnt", 1)) || tryFile(base + ".fnt", resolution);
    if (!found) font = fromFamily(name, kFamilyFontSize * resolution, density);
    // A null result is stored as well, so a font that could not be made is not searched for again
    // until clearCache.
    fonts.emplace(key.str(), font);
    return font;
}

std::shared_ptr<BitmapFont> BitmapFont::parse(const std::string& text, const std::string& folder,
                                              const std::string& name, double unitsPerPixel) {
    std::shared_ptr<BitmapFont> font(new BitmapFont());
    font->name_ = name;
    std::map<int, std::string> pageFiles;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string tag = line.substr(0, line.find(' '));
        auto f = fields(line);
        if (tag == "common") {
            font->lineHeight_ = num(f, "lineHeight") * unitsPerPixel;
            font->base_ = num(f, "base") * unitsPerPixel;
        } else if (tag == "page") {
            pageFiles[int(num(f, "id"))] = f["file"];
        } else if (tag == "char") {
            double id = num(f, "id", -1);
            // A missing or unreadable id reads as -1, so its line is skipped, as are numbers
            // beyond the Unicode range.
            if (id < 0 || id > 0x10FFFF) continue;
            BitmapGlyph g;
            g.page = int(num(f, "page"));
            g.x = int(num(f, "x")), g.y = int(num(f, "y"));
            g.width = std::max(0, int(num(f, "width"))), g.height = std::max(0, int(num(f, "height")));
            g.xOffset = num(f, "xoffset") * unitsPerPixel;
            g.yOffset = num(f, "yoffset") * unitsPerPixel;
            // x, y, width and height stay in page pixels to cut the glyph out; only the drawn size
            // and the offsets are converted to units.
            g.drawWidth = g.width * unitsPerPixel;
            g.drawHeight = g.height * unitsPerPixel;
            g.xAdvance = num(f, "xadvance") * unitsPerPixel;
            font->glyphs_[char32_t(id)] = g;
        } else if (tag == "kerning") {
            double amount = num(f, "amount");
            // Zero amounts need no entry, because kerning() answers 0 for an unknown pair.
            if (amount != 0)
                font->kerning_[pairKey(char32_t(num(f, "first")), char32_t(num(f, "second")))] =
                    amount * unitsPerPixel;
        }
    }
    if (font->glyphs_.empty()) {
        log::warning("WARNING : BitmapFont : newBitmapText - font \"" + name + "\" holds no glyphs");
        return nullptr;
    }
    // The page list must cover the highest page a glyph names as well as the pages listed. With
    // glyphs on pages 0 and 2 and one page line it gets three slots; those without a file stay
    // null and drawSelf skips their glyphs.
    int pages = 0;
    for (auto& [id, g] : font->glyphs_) pages = std::max(pages, g.page + 1);
    font->pages_.resize(size_t(std::max(pages, int(pageFiles.size()))));
    for (auto& [id, file] : pageFiles) {
        if (id < 0 || size_t(id) >= font->pages_.size()) continue;
        // Page names come from the font file: a name that climbs out of its folder is refused.
        std::filesystem::path p(file);
        bool safe = !file.empty() && p.is_relative() &&
                    std::none_of(p.begin(), p.end(), [](const auto& part) { return part == ".."; });
        if (safe)
            font->pages_[size_t(id)] = display().textures().load(
                folder.empty() ? file : (std::filesystem::path(folder) / p).string(), "BitmapFont",
                "newBitmapText");
        // One listed page without a texture makes the whole font null. The warning here covers
        // only refused names.
        if (!font->pages_[size_t(id)]) {
            if (!safe)
                log::warning("WARNING : BitmapFont : newBitmapText - font \"" + name + "\" names page \"" +
                             file + "\" outside its folder");
            return nullptr;
        }
    }
    return font;
}

std::shared_ptr<BitmapFont> BitmapFont::fromFamily(const std::string& family, double size,
                                                   double pixelsPerUnit) {
    if (!ttfReady() || size <= 0 || pixelsPerUnit <= 0) return nullptr;
    // The font is opened in pixels and every metric is divided back into units: size 20 at 1.5
    // pixels per unit opens at 30, and an advance of 15 pixels becomes 10 units.
    TTF_Font* f = display().fonts().font(family, int(std::lround(size * pixelsPerUnit)));
    if (!f) return nullptr;
    std::shared_ptr<BitmapFont> font(new BitmapFont());
    font->name_ = family;
    font->lineHeight_ = TTF_FontLineSkip(f) / pixelsPerUnit;
    font->base_ = TTF_FontAscent(f) / pixelsPerUnit;

    std::vector<char32_t> chars;
    // Printable ASCII, then the Latin-1 characters from 160 up; the codes between are control
    // characters.
    for (char32_t c = 32; c < 127; ++c) chars.push_back(c);
    for (char32_t c = 160; c < 256; ++c) chars.push_back(c);

    struct Cell {
        char32_t c;
        SDL_Surface* picture;
        int advance;
    };
    std::vector<Cell> cells;
    SDL_Color white{255, 255, 255, 255};
    for (char32_t c : chars) {
        // '?' stays even if the font lacks it, because glyph() falls back to it, and the space
        // stays for its advance.
        if (c != '?' && c != ' ' && !TTF_GlyphIsProvided32(f, c)) continue;
        int minx, maxx, miny, maxy, advance = 0;
        if (TTF_GlyphMetrics32(f, c, &minx, &maxx, &miny, &maxy, &advance) != 0) continue;
        SDL_Surface* s = c == ' ' ? nullptr : TTF_RenderUTF8_Blended(f, encodeUtf8(c).c_str(), white);
        cells.push_back({c, s, advance});
    }

    // Rows of cells on one page, a pixel apart so linear filtering keeps them separate.
    const int pageWidth = 1024;
    int x = 1, y = 1, rowH = 0;
    std::vector<SDL_Rect> spots(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        SDL_Surface* s = cells[i].picture;
        if (!s) continue;
        // Starts a new row when the cell and its gap would cross the page edge: at x 1000 a 30
        // pixel picture would reach 1031, past 1024.
        if (x + s->w + 1 > pageWidth) x = 1, y += rowH + 1, rowH = 0;
        spots[i] = {x, y, s->w, s->h};
        x += s->w + 1;
        rowH = std::max(rowH, s->h);
    }
    int pageHeight = y + rowH + 1;
    SDL_Surface* page =
        SDL_CreateRGBSurfaceWithFormat(0, pageWidth, pageHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    // Transparent white rather than transparent black, so filtering at a glyph's edge does not
    // darken it.
    if (page) SDL_FillRect(page, nullptr, SDL_MapRGBA(page->format, 255, 255, 255, 0));
    for (size_t i = 0; i < cells.size(); ++i) {
        BitmapGlyph g;
        g.xAdvance = cells[i].advance / pixelsPerUnit;
        if (SDL_Surface* s = cells[i].picture) {
            if (page) {
                // Copies colour and alpha unchanged instead of blending them into the page.
                SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                // SDL_BlitSurface may write the clipped rectangle back, so it gets a copy; spots
                // is read again below.
                SDL_Rect dst = spots[i];
                SDL_BlitSurface(s, nullptr, page, &dst);
            }
            g.x = spots[i].x, g.y = spots[i].y, g.width = spots[i].w, g.height = spots[i].h;
            g.drawWidth = g.width / pixelsPerUnit;
            g.drawHeight = g.height / pixelsPerUnit;
            SDL_FreeSurface(s);
        }
        // A cell without a picture still gets its glyph, so that its advance moves the pen.
        font->glyphs_[cells[i].c] = g;
    }
    // Checked only after the loop, which has to free the cell pictures even when there is no page.
    if (!page) return nullptr;
    font->pages_.push_back(TextureData::fromSurface(page, 1, "bitmap font " + family));
    if (TTF_GetFontKerning(f)) {
        // Tries every ordered pair, up to 191 x 191 lookups, which get() pays once per cache
        // entry.
        for (const Cell& a : cells)
            for (const Cell& b : cells) {
                int k = TTF_GetFontKerningSizeGlyphs32(f, a.c, b.c);
                if (k != 0) font->kerning_[pairKey(a.c, b.c)] = k / pixelsPerUnit;
            }
    }
    return font;
}

// Drops only the cache's own references: a BitmapText keeps the font it holds, and the next get()
// builds a new one.
void BitmapFont::clearCache() {
    cache().clear();
}

// The pointer leads into this font's own table, so whoever keeps it must keep the font too, as
// BitmapText does. Null means that neither the character nor '?' has a glyph.
const BitmapGlyph* BitmapFont::glyph(char32_t c) const {
    if (auto it = glyphs_.find(c); it != glyphs_.end()) return &it->second;
    if (auto it = glyphs_.find(U'?'); it != glyphs_.end()) return &it->second;
    return nullptr;
}

double BitmapFont::kerning(char32_t first, char32_t second) const {
    auto it = kerning_.find(pairKey(first, second));
    return it == kerning_.end() ? 0 : it->second;
}

// ---------------------------------------------------------------- BitmapText

std::shared_ptr<BitmapText> BitmapText::create(const BitmapTextParams& p) {
    // The fields are set directly rather than through the setters, so layout runs once, at the
    // end. A null font is allowed and gives a text of size zero.
    std::shared_ptr<BitmapText> t(new BitmapText());
    t->font_ = BitmapFont::get(p.font, p.resolution);
    t->text_ = p.text;
    t->align_ = p.align;
    t->charSpacing_ = p.charSpacing;
    t->spaceWidth_ = p.spaceWidth;
    t->color = p.color;
    t->x = p.x;
    t->y = p.y;
    t->layout();
    return t;
}

void BitmapText::setText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

// The stored positions are unscaled, so only the size changes here and no new layout is needed.
void BitmapText::setTextScale(double scale) {
    textScale_ = scale;
    setSize(layoutW_ * textScale_, layoutH_ * textScale_);
}

void BitmapText::setCharSpacing(std::optional<double> spacing) {
    charSpacing_ = spacing;
    layout();
}

void BitmapText::setSpaceWidth(std::optional<double> width) {
    spaceWidth_ = width;
    layout();
}

void BitmapText::layout() {
    placed_.clear();
    layoutW_ = layoutH_ = 0;
    if (!font_) {
        setSize(0, 0);
        return;
    }
    double spacing = charSpacing_.value_or(0);
    struct Line {
        size_t first = 0, end = 0;
        double width = 0;
    };
    // There is one line from the start, so an empty text is still one line high.
    std::vector<Line> lines(1);
    double pen = 0;
    char32_t previous = 0;
    for (char32_t c : decodeUtf8(text_)) {
        if (c == U'\n') {
            lines.back().end = placed_.size();
            lines.push_back({placed_.size(), placed_.size(), 0});
            // Clearing previous keeps kerning from reaching across the line break.
            pen = 0, previous = 0;
            continue;
        }
        double top = font_->lineHeight() * double(lines.size() - 1);
        // A fixed space width replaces both the glyph's advance and the kerning before the space;
        // the character after it is still kerned against the space.
        if (c == U' ' && spaceWidth_) {
            lines.back().width = pen + *spaceWidth_;
            pen += *spaceWidth_ + spacing;
            previous = c;
            continue;
        }
        const BitmapGlyph* g = font_->glyph(c);
        if (!g) continue;
        if (previous) pen += font_->kerning(previous, c);
        if (g->width > 0) placed_.push_back({g, pen + g->xOffset, top + g->yOffset});
        // The width leaves out the spacing after the last character: two advances of 10 with
        // spacing 2 give 22, not 24.
        lines.back().width = pen + g->xAdvance;
        pen += g->xAdvance + spacing;
        previous = c;
    }
    lines.back().end = placed_.size();
    for (auto& l : lines) layoutW_ = std::max(layoutW_, l.width);
    for (auto& l : lines) {
        // With a widest line of 100, a line of 60 moves by 40 when aligned right and by 20 when
        // centred.
        double shift = align_ == BitmapTextAlign::left    ? 0
                       : align_ == BitmapTextAlign::right ? layoutW_ - l.width
                                                          : (layoutW_ - l.width) / 2;
        for (size_t i = l.first; i < l.end; ++i) placed_[i].x += shift;
    }
    layoutH_ = font_->lineHeight() * double(lines.size());
    setSize(layoutW_ * textScale_, layoutH_ * textScale_);
}

void BitmapText::drawSelf(DrawContext& ctx, const Affine& m, double alpha) {
    if (!font_ || placed_.empty() || textScale_ == 0) return;
    double w = width(), h = height();
    // The local origin is the centre of the text, so the box runs from minus half to plus half the
    // size.
    if (!ctx.visible(m, -w / 2, -h / 2, w / 2, h / 2)) return;
    const auto& pages = font_->pages();
    for (const Placed& p : placed_) {
        const BitmapGlyph& g = *p.glyph;
        if (g.page < 0 || size_t(g.page) >= pages.size() || !pages[size_t(g.page)]) continue;
        SDL_Texture* texture = pages[size_t(g.page)]->texture();
        if (!texture) return;
        // Moves from the layout's top left origin to the centred one: with width 100 and scale 2,
        // a glyph at 10 starts at -50 + 20 = -30.
        double x0 = -w / 2 + p.x * textScale_, y0 = -h / 2 + p.y * textScale_;
        ctx.drawTexture(m, texture, SDL_Rect{g.x, g.y, g.width, g.height}, x0, y0,
                        x0 + g.drawWidth * textScale_, y0 + g.drawHeight * textScale_, color, alpha);
    }
}

}  // namespace engine
