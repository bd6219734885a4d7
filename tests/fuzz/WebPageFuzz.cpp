// Fuzz target for web pages as the pop-up shows them: any bytes are either refused by the page
// check or laid out, drawn and touched within the stack, and a page the check passes keeps within
// its limits.

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/native/HtmlCheck.h"
#include "engine/native/HtmlPage.h"

namespace native = engine::native;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    native::CheckedHtml checked = native::checkHtml(bytes);
    if (!checked) {
        if (checked.refusal.empty() || !checked.html.empty()) std::abort();
        return 0;
    }
    if (checked.depth > native::kMaxPageDepth || checked.boxes > native::kMaxPageBoxes) std::abort();

    // Nothing is fetched: every image and style sheet is refused, as a listener may refuse it.
    auto page = native::HtmlPage::create({.html = checked.html,
                                          .address = "https://pages.fuzz.test/page.html",
                                          .mayLoad = [](const std::string&, native::WebLoad) { return false; }});
    if (!page) return 0;
    page->layout(320, 480);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_t* cr = cairo_create(surface);
    page->draw(cr, 0, 0);
    page->press(10, 10, 0, 0);
    (void)page->release(10, 10, 0, 0);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
}
