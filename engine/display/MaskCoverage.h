#pragma once
// How much of each output pixel a mask lets through, for one placement of the mask in the output:
// the largest rectangle it lets through wholly, and, around it, the rectangles of pixels it lets
// through in part or not at all. Drawing a masked object then draws straight onto the output within
// the region and mends only those edge rectangles, instead of passing every pixel through an
// off-screen copy.

#include <cstdint>
#include <vector>

#include <SDL.h>

#include "engine/display/Geometry.h"

namespace engine {

class TextureData;

struct MaskCoverage {
    // A rectangle of output pixels and the share of each pixel let through, 0 to 255, row by row.
    struct Edge {
        SDL_Rect rect{0, 0, 0, 0};
        std::vector<float> cover;
    };

    SDL_Rect region{0, 0, 0, 0};    // every pixel the mask reaches; nothing outside it shows
    SDL_Rect interior{0, 0, 0, 0};  // let through wholly; may be empty
    std::vector<Edge> edges;        // the rest of the region: shown in part, or hidden

    // Coverage of the region's pixels by the mask's pixels placed with `maskToPixels` (mask pixel
    // coordinates to output pixels), sampled bilinearly so scaled masks keep soft edges.
    static MaskCoverage build(TextureData& mask, const Affine& maskToPixels, const SDL_Rect& region);

    // A coverage this close to 255 shows the pixel as it is drawn, this close to 0 not at all.
    static constexpr float kWhole = 254.5f;
    static constexpr float kNone = 0.5f;
};

}  // namespace engine
