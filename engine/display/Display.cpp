/*
 * Owns the drawing state shared by the whole process and finds the file for an image name.
 * Attaching or detaching a renderer, and the end of the display itself, advance the renderer
 * generation, so that textures made for an earlier renderer are forgotten. The scaling is
 * recomputed from the content settings, while the image variant is set separately and decides
 * which suffixed files resolveImage tries.
 */
#include "engine/display/Display.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/display/Sprite.h"
#include "engine/display/Text.h"

namespace engine {

Display::Display()
    : textures_(std::make_unique<TextureCache>()),
      fonts_(std::make_unique<FontLibrary>()),
      sprites_(std::make_unique<SpriteManager>()) {
    scaling_ = ContentScaling::compute(int(settings_.width), int(settings_.height), settings_);
}

Display::~Display() {
    // Whatever renderer is still attached may already be gone: forget its textures.
    renderer_ = nullptr;
    advanceRendererGeneration();
    sprites_.reset();
    textures_.reset();
    fonts_.reset();
}

void Display::setContentSettings(const ContentSettings& settings) {
    settings_ = settings;
    // Only the pixel size carries over, so the whole window counts as the visible screen again,
    // even after a resize.
    scaling_ = ContentScaling::compute(scaling_.pixelWidth, scaling_.pixelHeight, settings_);
}

std::string Display::resourcePath(const std::string& path) const {
    if (resourceDir_.empty() || (!path.empty() && path.front() == '/')) return path;
    return (std::filesystem::path(resourceDir_) / path).string();
}

ResolvedImage Display::resolveImage(const std::string& path) const {
    std::vector<ImageVariant> chain;
    for (const auto& v : settings_.variants)
        if (!v.suffix.empty() && v.minScale <= variant_.minScale && v.factor <= variant_.factor)
            chain.push_back(v);
    // Largest minScale first: with the default variants and -ipadhd active, a.png is tried as
    // a-ipadhd.png, then a-ipad.png, then plain.
    std::sort(chain.begin(), chain.end(),
              [](const auto& a, const auto& b) { return a.minScale > b.minScale; });
    // With an error code the file checks report a failure as false instead of throwing.
    std::error_code ec;
    if (!variant_.suffix.empty()) {
        for (const auto& v : chain) {
            std::string candidate = resourcePath(suffixedPath(path, v.suffix));
            if (std::filesystem::is_regular_file(candidate, ec)) return {candidate, v.factor, true};
        }
    }
    std::string plain = resourcePath(path);
    return {plain, 1, std::filesystem::is_regular_file(plain, ec)};
}

void Display::attachRenderer(SDL_Renderer* renderer) {
    if (renderer_ == renderer) return;
    renderer_ = renderer;
    advanceRendererGeneration();
}

void Display::detachRenderer(SDL_Renderer* renderer) {
    // A backend that detaches late must not drop the textures of a renderer attached since.
    if (renderer_ != renderer) return;
    renderer_ = nullptr;
    advanceRendererGeneration();
}

// The renderer stays attached.
void Display::reset() {
    sprites_->clear();
    textures_->clear();
    fonts_->clear();
    settings_ = ContentSettings{};
    variant_ = ImageVariant{"", 1, 1};
    resourceDir_.clear();
    scaling_ = ContentScaling::compute(int(settings_.width), int(settings_.height), settings_);
}

Display& display() {
    static Display instance;
    return instance;
}

}  // namespace engine
