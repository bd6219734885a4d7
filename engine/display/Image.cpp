/*
 * Makes pictures from a texture, an image file or a sheet frame, and draws them. The path versions
 * load a texture and hand it to the texture versions, and the sized versions do the building.
 * Whatever the source, an image ends up holding a texture and a frame rectangle, so drawSelf
 * passes both to drawFrame without asking where they came from. A null texture or sheet gives
 * nullptr.
 */
#include "engine/display/Image.h"

#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/DrawContext.h"

namespace engine {

std::shared_ptr<Image> Image::create(TexturePtr texture, double width, double height) {
    if (!texture) return nullptr;
    std::shared_ptr<Image> image(new Image());
    // The whole texture is stored as one untrimmed frame. Its size is read before the next line
    // moves the texture away.
    image->frame_ = SheetFrame{0, 0, texture->pixelWidth(), texture->pixelHeight()};
    image->texture_ = std::move(texture);
    image->setSize(width, height);
    return image;
}

std::shared_ptr<Image> Image::create(TexturePtr texture) {
    if (!texture) return nullptr;
    // A texture 200 pixels wide with factor 2 becomes 100 points wide. Both sizes are taken before
    // the move.
    double w = texture->pixelWidth() / texture->factor(), h = texture->pixelHeight() / texture->factor();
    return create(std::move(texture), w, h);
}

std::shared_ptr<Image> Image::create(const std::string& path) {
    return create(display().textures().load(path));
}

std::shared_ptr<Image> Image::create(const std::string& path, double width, double height) {
    return create(display().textures().load(path), width, height);
}

std::shared_ptr<Image> Image::create(const std::shared_ptr<ImageSheet>& sheet, int frame) {
    if (!sheet) return nullptr;
    if (!sheet->hasFrame(frame)) {
        log::warning("WARNING : Image : newImage - image sheet \"" + sheet->texture()->name() +
                     "\" has no frame " + std::to_string(frame));
        return nullptr;
    }
    const SheetFrame& f = sheet->frame(frame);
    // A trimmed frame counts with its untrimmed size: sourceWidth 64 at frame scale 0.5 gives 32
    // points, however narrow the kept rectangle is.
    return create(sheet, frame, f.fullWidth() * sheet->frameScale(), f.fullHeight() * sheet->frameScale());
}

std::shared_ptr<Image> Image::create(const std::shared_ptr<ImageSheet>& sheet, int frame, double width,
                                     double height) {
    if (!sheet) return nullptr;
    if (!sheet->hasFrame(frame)) {
        log::warning("WARNING : Image : newImage - image sheet \"" + sheet->texture()->name() +
                     "\" has no frame " + std::to_string(frame));
        return nullptr;
    }
    std::shared_ptr<Image> image(new Image());
    image->texture_ = sheet->texture();
    image->sheet_ = sheet;
    image->frame_ = sheet->frame(frame);
    image->setSize(width, height);
    return image;
}

void Image::drawSelf(DrawContext& ctx, const Affine& m, double alpha) {
    drawFrame(ctx, m, *texture_, frame_, width(), height(), tint, alpha);
}

void drawFrame(DrawContext& ctx, const Affine& m, TextureData& texture, const SheetFrame& f, double w,
               double h, Color tint, double alpha) {
    // Frames that the sheet blanked have zero size and stop here, before a source size of 0 could
    // be used as a divisor.
    if (f.width <= 0 || f.height <= 0 || w == 0 || h == 0) return;
    double x0 = -w / 2, y0 = -h / 2, x1 = w / 2, y1 = h / 2;
    if (f.trimmed) {
        // Points per source pixel. With w 50, sourceWidth 100, sourceX 10 and width 60, kx is 0.5
        // and the box runs from -25 + 5 = -20 to -20 + 30 = 10.
        double kx = w / f.sourceWidth, ky = h / f.sourceHeight;
        x0 = -w / 2 + f.sourceX * kx;
        y0 = -h / 2 + f.sourceY * ky;
        x1 = x0 + f.width * kx;
        y1 = y0 + f.height * ky;
    }
    if (!ctx.visible(m, x0, y0, x1, y1)) return;
    ctx.drawImage(m, texture, SDL_Rect{f.x, f.y, f.width, f.height}, x0, y0, x1, y1, tint, alpha);
}

}  // namespace engine
