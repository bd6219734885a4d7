#pragma once
// The display context of the run: content settings and scaling, the image variant, the resource
// folder, the texture cache, fonts, the sprite clock and the renderer that draws. One per process,
// reached through display(); backends set the scaling and attach their renderer.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/display/ContentScaling.h"
#include "engine/display/Texture.h"

struct SDL_Renderer;

namespace engine {

class FontLibrary;
class SpriteManager;

class Display {
  public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    const ContentSettings& contentSettings() const { return settings_; }
    void setContentSettings(const ContentSettings& settings);

    // Scaling of the current window; the default is a 320 x 480 window at scale 1.
    const ContentScaling& scaling() const { return scaling_; }
    void setScaling(const ContentScaling& scaling) { scaling_ = scaling; }

    // The image variant in force; chosen once from the window's scale when the backend starts.
    const ImageVariant& imageVariant() const { return variant_; }
    void setImageVariant(const ImageVariant& variant) { variant_ = variant; }
    const std::string& imageSuffix() const { return variant_.suffix; }

    // Relative file names of images are looked up under this folder ("" = the working folder).
    void setResourceDirectory(std::string dir) { resourceDir_ = std::move(dir); }
    const std::string& resourceDirectory() const { return resourceDir_; }
    std::string resourcePath(const std::string& path) const;
    // The file for an image name: the active variant's file when it exists, else that of each
    // lower variant in turn, else the plain file.
    ResolvedImage resolveImage(const std::string& path) const;

    TextureCache& textures() { return *textures_; }
    FontLibrary& fonts() { return *fonts_; }
    SpriteManager& sprites() { return *sprites_; }

    SDL_Renderer* renderer() const { return renderer_; }
    uint64_t rendererGeneration() const { return currentRendererGeneration(); }
    // A backend attaches its renderer before drawing and detaches it before destroying it; every
    // texture made for it is then forgotten (SDL frees them with the renderer).
    void attachRenderer(SDL_Renderer* renderer);
    void detachRenderer(SDL_Renderer* renderer);

    // Back to a fresh state (tests): caches emptied, default settings and scaling, no sprites.
    void reset();

  private:
    ContentSettings settings_;
    ContentScaling scaling_;
    ImageVariant variant_{"", 1, 1};
    std::string resourceDir_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<SpriteManager> sprites_;
    SDL_Renderer* renderer_ = nullptr;
};

Display& display();

}  // namespace engine
