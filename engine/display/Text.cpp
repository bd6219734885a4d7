/*
 * Finds font files through fontconfig, opens them with SDL_ttf, and measures and draws text with
 * them. Names resolve to files and files to open fonts, both kept in FontLibrary maps, so repeated
 * lookups are cheap until clear(). Changing text, font or size measures again at once, without a
 * renderer, and marks the picture stale. Drawing then rasterises only if that mark, the scale, the
 * glyph colour or a lost texture calls for it, and otherwise reuses the texture.
 */
#include "engine/display/Text.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/DrawContext.h"

namespace engine {

namespace {

// Works byte by byte. The unsigned char parameter matters, since std::tolower is undefined for the
// negative values that UTF-8 bytes can have as plain char.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The file fontconfig picks for a pattern, and whether the pick really is of the family asked
// for (fontconfig always picks something).
struct Match {
    std::string file;
    bool familyMatches = false;
};

Match matchFont(const std::string& family) {
    Match out;
    // Initialised once per process; a failed FcInit is remembered too, and every later match then
    // comes back empty.
    static bool ready = [] {
        if (!FcInit()) return false;
        // Frees fontconfig's configuration at exit, so leak checkers see a clean run.
        std::atexit([] { FcFini(); });
        return true;
    }();
    if (!ready) return out;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return out;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return out;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        out.file = reinterpret_cast<char*>(file);
    // The pattern may carry a style, which is no part of the family name: "DejaVu Sans:bold" is
    // compared as "dejavu sans".
    std::string wanted = lower(family.substr(0, family.find(':')));
    FcChar8* name = nullptr;
    // A font can list several family names, so one equal name is enough. The strings belong to
    // `match`, which is why it is destroyed only after the file has been copied and the names
    // compared.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (lower(reinterpret_cast<char*>(name)) == wanted) out.familyMatches = true;
    FcPatternDestroy(match);
    return out;
}

bool ttfReady() {
    static bool ready = TTF_WasInit() || TTF_Init() == 0;
    return ready;
}

}  // namespace

FontLibrary::~FontLibrary() {
    clear();
}

bool FontLibrary::hasFamily(const std::string& family) {
    return matchFont(family).familyMatches;
}

// The answer is stored under the name asked for, even when it is the fallback's file or empty, and
// this keeps the warning to one per family.
std::string FontLibrary::fileFor(const std::string& family) {
    if (auto it = files_.find(family); it != files_.end()) return it->second;
    Match m = matchFont(family);
    std::string file = m.file;
    if (!m.familyMatches) {
        Match fallback = matchFont(kSystemFont);
        file = fallback.familyMatches ? fallback.file : std::string();
        if (file.empty())
            log::warning("WARNING : Text : newText - font family \"" + family + "\" not found, nor \"" +
                         kSystemFont + "\": text is not drawn");
        else
            log::warning("WARNING : Text : newText - font family \"" + family + "\" not found, using \"" +
                         kSystemFont + "\"");
    }
    files_.emplace(family, file);
    return file;
}

// Fonts are keyed by file, not family, so two unknown families that fall back to the same file
// share one font per size. A failed open is stored as nullptr and is not tried again before
// clear(). The library owns the pointer, so callers must not close it or keep it past clear().
TTF_Font* FontLibrary::font(const std::string& family, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 2048);
    std::string file = fileFor(family);
    if (file.empty() || !ttfReady()) return nullptr;
    auto key = std::make_pair(file, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
    if (!f) log::warning("WARNING : Text : newText - cannot open font \"" + file + "\": " + TTF_GetError());
    fonts_.emplace(key, f);
    return f;
}

void FontLibrary::clear() {
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
    files_.clear();
}

std::shared_ptr<Text> Text::create(const TextParams& p) {
    std::shared_ptr<Text> t(new Text());
    t->text_ = p.text;
    t->font_ = p.font;
    t->size_ = p.size;
    t->color = p.color;
    t->measure();
    t->initReferencePoint(p.referencePoint);
    t->x = p.x;
    t->y = p.y;
    return t;
}

namespace {

// Empty lines are kept: "a\n" gives "a" and "", and an empty text gives one empty line, so the
// result is never empty.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace

void Text::measure() {
    TTF_Font* f = display().fonts().font(font_, int(std::lround(size_)));
    if (!f) {
        // The qualifier is needed because Text::setSize(double) hides the two-argument setSize of
        // the base class.
        DisplayObject::setSize(0, 0);
        return;
    }
    // Measured at the size in points so that layout is the same at every window scale.
    double scale = size_ / std::max(1L, std::lround(size_));
    int widest = 0;
    auto lines = splitLines(text_);
    for (auto& line : lines) {
        int w = 0, h = 0;
        if (!line.empty()) TTF_SizeUTF8(f, line.c_str(), &w, &h);
        widest = std::max(widest, w);
    }
    // The first line takes the font's height and each further one a line skip: with height 24 and
    // skip 23, three lines give 24 + 2 * 23 = 70.
    double height = TTF_FontHeight(f) + double(TTF_FontLineSkip(f)) * (double(lines.size()) - 1);
    DisplayObject::setSize(widest * scale, height * scale);
    dirty_ = true;
}

void Text::setText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    measure();
}

void Text::setFont(const std::string& family) {
    if (family == font_) return;
    font_ = family;
    measure();
}

void Text::setSize(double size) {
    if (size == size_) return;
    size_ = size;
    measure();
}

void Text::setWidth(double w) {
    if (width() > 0) xScale = w / width();
}

void Text::setHeight(double h) {
    if (height() > 0) yScale = h / height();
}

void Text::drawSelf(DrawContext& ctx, const Affine& m, double alpha) {
    if (text_.empty() || width() <= 0) return;
    double scale = ctx.scaling().scale;
    // A text whose colour changes again and again is drawn in white and tinted instead.
    constexpr int kBakedColourChanges = 4;
    // The first four counted recolours are each baked into the glyphs. The next draw finds the
    // count at 4 and rasterises once more in white if needed; from then on `wanted` stays white
    // and colour changes only alter the tint. The count is never reset.
    const bool bake = colourChanges_ < kBakedColourChanges;
    const SDL_Color wanted = bake ? SDL_Color{color.r, color.g, color.b, 255} : SDL_Color{255, 255, 255, 255};
    // Alpha is left out because it is applied through the tint, so fading a text does not
    // rasterise it again.
    const bool recolour =
        wanted.r != rasterColor_.r || wanted.g != rasterColor_.g || wanted.b != rasterColor_.b;
    if (dirty_ || recolour || scale != rasterScale_ || !texture_.get()) {
        // Only a recolour that by itself forces a new picture counts; one that comes with new text
        // or a first draw does not.
        if (recolour && !dirty_ && texture_.get()) ++colourChanges_;
        // The state is updated before the steps that can fail. After a failure the texture stays
        // empty, which makes the next draw try again.
        texture_.reset();
        rasterScale_ = scale;
        dirty_ = false;
        rasterColor_ = {wanted.r, wanted.g, wanted.b, 255};
        TTF_Font* f = display().fonts().font(font_, int(std::lround(size_ * scale)));
        if (!f) return;
        // The plain call does not break lines; the wrapped one with width 0 breaks only at line
        // feeds.
        SDL_Surface* s = text_.find('\n') == std::string::npos
                             ? TTF_RenderUTF8_Blended(f, text_.c_str(), wanted)
                             : TTF_RenderUTF8_Blended_Wrapped(f, text_.c_str(), wanted, 0);
        if (!s) return;
        SDL_Texture* t = SDL_CreateTextureFromSurface(ctx.renderer(), s);
        textureW_ = s->w, textureH_ = s->h;
        SDL_FreeSurface(s);
        if (!t) return;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        texture_.set(t);
    }
    SDL_Texture* t = texture_.get();
    if (!t) return;
    // The picture keeps its own pixel size, centred on the measured box, so it stays sharp. Glyphs
    // drawn in the text's colour are that colour already: a white tint leaves them as they are.
    double hw = textureW_ / scale / 2, hh = textureH_ / scale / 2;
    const Color tint = bake ? Color{255, 255, 255, color.a} : color;
    ctx.drawTexture(m, t, SDL_Rect{0, 0, textureW_, textureH_}, -hw, -hh, hw, hh, tint, alpha);
}

}  // namespace engine
