// Loose images: the background tile, the masks, the tutorial pages, the library's close button,
// the window icon and loose copies of the coins.
#pragma once

#include <cairo.h>

#include <string_view>

namespace assetgen {

// Returns false for a name it does not know.
bool drawImage(cairo_t* cr, std::string_view name, double w, double h);

// Turns a drawn mask into white where it is opaque and black where it is transparent, with the alpha
// channel equal to the brightness, so a luminance reading and an alpha reading agree.
void finishMask(cairo_surface_t* surface);

}  // namespace assetgen
