/*
 * Holds one litehtml document and answers its callbacks for fonts, images, addresses, clips and
 * painting. create parses the page and refuses one whose layout tree nests too deep; layout then
 * renders it for a viewport, which draw reuses, so layout comes first. Images may arrive later:
 * they mark the layout as stale and notify the owner, and the next layout call renders again.
 * press and release pass the pointer on to the document, whose link callback leaves the address
 * for release to return. Addresses are resolved against one shared base, which the page's own base
 * element can change.
 */
#include "engine/native/HtmlPage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "engine/native/HtmlDefaultStyle.h"
#include "engine/native/WebAddress.h"
#include "engine/storage/Files.h"

namespace engine::native {

namespace {

// One context serves all pages: it is made at first use, so the default style is parsed once.
litehtml::context& htmlContext() {
    static litehtml::context* context = [] {
        auto* c = new litehtml::context();  // lives as long as the process, like the pages' styles
        c->load_master_stylesheet(htmlDefaultStyle());
        return c;
    }();
    return *context;
}

// litehtml hands back unchanged the handle that draw gave it.
cairo_t* cairoOf(litehtml::uint_ptr hdc) {
    return reinterpret_cast<cairo_t*>(hdc);
}

void setColor(cairo_t* cr, const litehtml::web_color& c) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// A rectangle with its own radius at each corner (the larger of a corner's two radii, kept
// within half the sides).
void roundedRectangle(cairo_t* cr, double x, double y, double w, double h,
                      const litehtml::border_radiuses& r) {
    // In a box of 100 x 20 a radius of 30 becomes 10, so that two corners on one side cannot
    // overlap.
    auto radius = [&](int a, int b) { return std::clamp(double(std::max(a, b)), 0.0, std::min(w, h) / 2); };
    double tl = radius(r.top_left_x, r.top_left_y), tr = radius(r.top_right_x, r.top_right_y);
    double br = radius(r.bottom_right_x, r.bottom_right_y), bl = radius(r.bottom_left_x, r.bottom_left_y);
    if (tl == 0 && tr == 0 && br == 0 && bl == 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    const double q = M_PI / 2;
    // Without a new sub-path the first arc would be joined to the end of an earlier outline, such
    // as the outer one in draw_borders.
    cairo_new_sub_path(cr);
    // With y growing downwards the angles run clockwise: top right, bottom right, bottom left, top
    // left. cairo_arc joins each arc to the one before with a straight line, which makes the
    // sides.
    cairo_arc(cr, x + w - tr, y + tr, tr, -q, 0);
    cairo_arc(cr, x + w - br, y + h - br, br, 0, q);
    cairo_arc(cr, x + bl, y + h - bl, bl, q, 2 * q);
    cairo_arc(cr, x + tl, y + tl, tl, 2 * q, 3 * q);
    cairo_close_path(cr);
}

// A side that fails this test takes no paint, and draw_borders counts its width as 0.
bool drawn(const litehtml::border& b) {
    return b.width > 0 && b.style != litehtml::border_style_none &&
           b.style != litehtml::border_style_hidden && b.color.alpha > 0;
}

}  // namespace

namespace {

// Counts along the path from the root to one element, that element included.
struct LayoutNesting {
    size_t depth = 0, tables = 0;
};

// How deeply the layout's tree nests: the parser's elements and the boxes the layout adds, such
// as the rows and tables it puts around a lone table cell; and how many tables lie inside one
// another. Walked without recursion.
LayoutNesting layoutNesting(const litehtml::element::ptr& root) {
    LayoutNesting deepest;
    // Each entry carries its parent's counts. The raw pointers hold because the document owns the
    // tree throughout the walk.
    std::vector<std::pair<litehtml::element*, LayoutNesting>> stack{{root.get(), {}}};
    while (!stack.empty()) {
        auto [element, nesting] = stack.back();
        stack.pop_back();
        auto display = element->get_display();
        ++nesting.depth;
        if (display == litehtml::display_table || display == litehtml::display_inline_table) ++nesting.tables;
        deepest.depth = std::max(deepest.depth, nesting.depth);
        // The two maxima are kept apart and may come from different branches. A table in a cell of
        // another table gives 2.
        deepest.tables = std::max(deepest.tables, nesting.tables);
        for (size_t i = 0, n = element->get_children_count(); i < n; ++i)
            if (auto child = element->get_child(int(i))) stack.emplace_back(child.get(), nesting);
    }
    return deepest;
}

}  // namespace

// Gives nullptr, with the reason in refusal, for a page nested too deep. When litehtml makes no
// document or no root, the page is returned all the same, and the methods that use the document
// check for it.
std::unique_ptr<HtmlPage> HtmlPage::create(const Params& params, std::string* refusal) {
    // The page must be complete before parsing starts, because litehtml calls back into it for
    // style sheets, images and the base address while it builds the document.
    std::unique_ptr<HtmlPage> page(new HtmlPage(params));
    // The text holds no NUL: checkHtml rebuilt it from the parser's tree.
    page->document_ = litehtml::document::createFromUTF8(params.html.c_str(), page.get(), &htmlContext());
    if (!page->document_ || !page->document_->root()) return page;
    // Measured before the first render, since rendering walks this tree recursively.
    LayoutNesting nesting = layoutNesting(page->document_->root());
    // Depth is tested first, so a page that breaks both limits is refused for its depth.
    std::string why = nesting.depth > kMaxLayoutDepth
                          ? "nested more than " + std::to_string(kMaxLayoutDepth) + " boxes deep"
                      : nesting.tables > kMaxTableNesting
                          ? "with tables nested more than " + std::to_string(kMaxTableNesting) + " deep"
                          : "";
    if (why.empty()) return page;
    if (refusal) *refusal = why;
    return nullptr;
}

HtmlPage::HtmlPage(const Params& params)
    : address_(params.address),
      base_(params.address),
      baseFolder_(params.baseFolder),
      mayLoad_(params.mayLoad),
      onChange_(params.onChange) {
    // The gate and the arrival callback go through the page's members rather than copies of the
    // parameters, so what reuse and detach put there also governs images requested earlier.
    images_ =
        HtmlImages::create({.baseFolder = params.baseFolder,
                            .fetch = params.fetch,
                            .mayLoad = [this](const std::string& address,
                                              WebLoad load) { return !mayLoad_ || mayLoad_(address, load); },
                            .onArrive =
                                [this] {
                                    needsLayout_ = true;
                                    if (onChange_) onChange_();
                                }});
}

// Gives a page that is already parsed a new address and owner. The document, its images and its
// layout are kept.
void HtmlPage::reuse(const std::string& address, std::function<void()> onChange, LoadGate mayLoad) {
    address_ = address;
    // The document is not parsed again, so set_base_url will not be called; the base is worked out
    // anew from the reference it stored.
    base_ = baseHref_.empty() ? address : resolveAddress(address, baseHref_);
    onChange_ = std::move(onChange);
    mayLoad_ = std::move(mayLoad);
    cancelPress();
}

// Cuts the page off from its owner while keeping it for reuse. An image that still arrives marks
// the layout as stale but notifies no one.
void HtmlPage::detach() {
    onChange_ = nullptr;
    // An empty gate would let everything through, so one that refuses takes its place.
    mayLoad_ = [](const std::string&, WebLoad) { return false; };
    cancelPress();
}

HtmlPage::~HtmlPage() {
    // The document goes first: its destructor calls delete_font on this object, which needs
    // fontsMade_ and fonts_ still alive.
    document_.reset();
}

// Works in two steps: the base, such as the address of a style sheet, is resolved against the
// page's, and the reference against the result. A null or empty base leaves the page's own, and a
// null reference counts as empty.
std::string HtmlPage::resolve(const litehtml::tchar_t* reference, const litehtml::tchar_t* base) const {
    std::string against = base && *base ? resolveAddress(base_, base) : base_;
    return resolveAddress(against, reference ? reference : "");
}

void HtmlPage::layout(int viewportWidth, int viewportHeight) {
    if (!document_) return;
    // Calling this before each frame costs nothing until the viewport changes or an image arrives.
    if (!needsLayout_ && viewportWidth == viewportWidth_ && viewportHeight == viewportHeight_) return;
    viewportWidth_ = viewportWidth;
    viewportHeight_ = viewportHeight;
    needsLayout_ = false;
    // Media queries are evaluated again through get_media_features, so the new viewport must be
    // stored by now.
    document_->media_changed();
    // A viewport of width 0 is rendered as 1 pixel wide.
    document_->render(std::max(1, viewportWidth));
}

int HtmlPage::contentWidth() const {
    return document_ ? document_->width() : 0;
}

int HtmlPage::contentHeight() const {
    return document_ ? document_->height() : 0;
}

void HtmlPage::draw(cairo_t* cr, int scrollX, int scrollY) {
    if (!document_) return;
    litehtml::position clip(0, 0, viewportWidth_, viewportHeight_);
    document_->draw(reinterpret_cast<litehtml::uint_ptr>(cr), -scrollX, -scrollY, &clip);
}

void HtmlPage::press(int x, int y, int scrollX, int scrollY) {
    if (!document_) return;
    litehtml::position::vector boxes;
    // litehtml wants the point in the document and then in the view: y 20 with scrollY 100 is
    // passed as 120 and 20. The areas it reports for repainting in boxes are not used.
    document_->on_mouse_over(x + scrollX, y + scrollY, x, y, boxes);
    document_->on_lbutton_down(x + scrollX, y + scrollY, x, y, boxes);
}

std::string HtmlPage::release(int x, int y, int scrollX, int scrollY) {
    // Cleared first, so that a release that hits no link returns an empty string and not an
    // earlier address.
    clicked_.clear();
    if (!document_) return {};
    litehtml::position::vector boxes;
    // on_anchor_click runs inside this call and fills clicked_.
    document_->on_lbutton_up(x + scrollX, y + scrollY, x, y, boxes);
    return std::move(clicked_);
}

void HtmlPage::cancelPress() {
    if (!document_) return;
    litehtml::position::vector boxes;
    // Tells the document that the pointer has left it, which ends the hovered and pressed look of
    // its elements.
    document_->on_mouse_leave(boxes);
}

// Saves the context and narrows it to the clips now open; the caller must end with cairo_restore.
// Each cairo_clip intersects with the one before, so nested clips add up.
void HtmlPage::beginDrawing(cairo_t* cr) const {
    cairo_save(cr);
    for (const Clip& c : clips_) {
        roundedRectangle(cr, c.box.x, c.box.y, c.box.width, c.box.height, c.radii);
        cairo_clip(cr);
    }
}

// ---------------------------------------------------------------- fonts and text

litehtml::uint_ptr HtmlPage::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                         litehtml::font_style italic, unsigned int decoration,
                                         litehtml::font_metrics* fm) {
    // The face name is the whole CSS family list, and fonts_ picks one from it.
    auto font = fonts_.create(faceName ? faceName : "", size, weight, italic == litehtml::fontStyleItalic);
    font->underline = decoration & litehtml::font_decoration_underline;
    font->lineThrough = decoration & litehtml::font_decoration_linethrough;
    font->overline = decoration & litehtml::font_decoration_overline;
    if (fm) {
        fm->ascent = int(std::ceil(font->ascent));
        fm->descent = int(std::ceil(font->descent));
        // Rounding up the parts can exceed the rounded whole: 11.2, 3.1 and a height of 14.3 give
        // 12, 4 and 15, so the height becomes 16.
        fm->height = std::max(int(std::ceil(font->height)), fm->ascent + fm->descent);
        fm->x_height = int(std::round(font->xHeight));
        // Spaces are drawn too when the text is decorated, or its lines would break between words.
        fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != litehtml::font_decoration_none;
    }
    // Taken before the move below, which empties font. The object itself stays where it is, so its
    // address serves as the handle.
    auto handle = reinterpret_cast<litehtml::uint_ptr>(font.get());
    fontsMade_.emplace(handle, std::move(font));
    return handle;
}

void HtmlPage::delete_font(litehtml::uint_ptr hFont) {
    // Frees the scaled font; the face stays with fonts_ for other sizes.
    fontsMade_.erase(hFont);
}

int HtmlPage::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    // The handle is looked up and not cast, so an unknown one gives width 0 and, in draw_text,
    // draws nothing.
    auto it = fontsMade_.find(hFont);
    if (it == fontsMade_.end() || !text) return 0;
    return int(std::lround(fonts_.textWidth(*it->second, text)));
}

void HtmlPage::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                         litehtml::web_color color, const litehtml::position& pos) {
    auto it = fontsMade_.find(hFont);
    if (it == fontsMade_.end() || !text) return;
    cairo_t* cr = cairoOf(hdc);
    beginDrawing(cr);
    setColor(cr, color);
    // The descent is rounded up as in create_font, so the baseline matches the box litehtml laid
    // out: a bottom of 40 and a descent of 2.9 give 37.
    fonts_.draw(cr, *it->second, text, pos.x, pos.bottom() - std::ceil(it->second->descent));
    cairo_restore(cr);
}

int HtmlPage::pt_to_px(int pt) const {
    // Lengths in points, centimetres or inches arrive here as points: a page's own numbers, kept
    // within what the layout's whole pixels can hold.
    constexpr double kMaxPx = 1 << 24;
    // 12 points are 16 pixels. The clamp comes before the conversion, since a double beyond the
    // range of int has no defined result.
    return int(std::clamp(std::round(pt * 96.0 / 72.0), -kMaxPx, kMaxPx));
}

void HtmlPage::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    // Letters beyond ASCII keep their case.
    auto up = [](unsigned char c) { return char(std::toupper(c)); };
    auto down = [](unsigned char c) { return char(std::tolower(c)); };
    if (tt == litehtml::text_transform_uppercase) std::transform(text.begin(), text.end(), text.begin(), up);
    if (tt == litehtml::text_transform_lowercase)
        std::transform(text.begin(), text.end(), text.begin(), down);
    // Raises the first byte of the text passed in and leaves the rest.
    if (tt == litehtml::text_transform_capitalize && !text.empty()) text[0] = up(text[0]);
}

void HtmlPage::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    cairo_t* cr = cairoOf(hdc);
    const litehtml::position& p = marker.pos;
    if (!marker.image.empty()) {
        // An image still loading or failed gives nullptr, and the marker is drawn by its type
        // below.
        if (cairo_surface_t* image = images_->get(resolve(marker.image.c_str(), marker.baseurl))) {
            beginDrawing(cr);
            double iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
            cairo_translate(cr, p.x, p.y);
            // Stretches the image to the marker's box: 16 pixels into a box of 8 is a scale of
            // 0.5.
            cairo_scale(cr, p.width / iw, p.height / ih);
            cairo_set_source_surface(cr, image, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            return;
        }
    }
    beginDrawing(cr);
    setColor(cr, marker.color);
    switch (marker.marker_type) {
        case litehtml::list_style_type_none:
            break;
        case litehtml::list_style_type_circle:
            // The stroke is 1 wide and centred on the path, so half a pixel less keeps it inside
            // the box: a width of 6 gives radius 2.5 and an outer edge at 3.
            cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0 - 0.5, 0, 2 * M_PI);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            break;
        case litehtml::list_style_type_square:
            cairo_rectangle(cr, p.x, p.y, p.width, p.height);
            cairo_fill(cr);
            break;
        case litehtml::list_style_type_disc:
            cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        default:
            // Numbered lists: the number and a dot, ending at the marker's box.
            if (auto it = fontsMade_.find(marker.font); it != fontsMade_.end()) {
                std::string label = std::to_string(marker.index) + ".";
                double w = fonts_.textWidth(*it->second, label);
                fonts_.draw(cr, *it->second, label, p.right() - w, p.bottom());
            } else {
                cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0, 0, 2 * M_PI);
                cairo_fill(cr);
            }
            break;
    }
    cairo_restore(cr);
}

// ---------------------------------------------------------------- images, backgrounds, borders

void HtmlPage::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
    // Resolved as in get_image_size and the drawing methods, so that all use the same key in
    // images_.
    images_->load(resolve(src, baseurl));
}

void HtmlPage::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                              litehtml::size& sz) {
    // The size is 0 x 0 until the image is there; its arrival makes the next layout ask again.
    cairo_surface_t* image = images_->get(resolve(src, baseurl));
    sz.width = image ? cairo_image_surface_get_width(image) : 0;
    sz.height = image ? cairo_image_surface_get_height(image) : 0;
}

void HtmlPage::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    cairo_t* cr = cairoOf(hdc);
    beginDrawing(cr);
    const litehtml::position& box = bg.clip_box;
    roundedRectangle(cr, box.x, box.y, box.width, box.height, bg.border_radius);
    // Colour and image are both cut to the rounded box by this clip, so the fills below can use
    // plain rectangles.
    cairo_clip(cr);
    if (bg.color.alpha > 0) {
        setColor(cr, bg.color);
        cairo_paint(cr);
    }
    cairo_surface_t* image =
        bg.image.empty() ? nullptr : images_->get(resolve(bg.image.c_str(), bg.baseurl.c_str()));
    if (image) {
        double iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
        // Without a positive size the image keeps its own.
        double w = bg.image_size.width > 0 ? bg.image_size.width : iw;
        double h = bg.image_size.height > 0 ? bg.image_size.height : ih;
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
        cairo_matrix_t m;
        // The matrix leads from the page to the image, so the scale is inverted: an image 200 wide
        // shown at 100 has a factor of 2. The position is subtracted before scaling, so 50 pixels
        // right of it reads image column 100.
        cairo_matrix_init_scale(&m, iw / w, ih / h);
        cairo_matrix_translate(&m, -bg.position_x, -bg.position_y);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        // The pattern repeats in both directions; the rectangle filled decides how much of it
        // shows, from a single tile to the whole box.
        switch (bg.repeat) {
            case litehtml::background_repeat_no_repeat:
                cairo_rectangle(cr, bg.position_x, bg.position_y, w, h);
                break;
            case litehtml::background_repeat_repeat_x:
                cairo_rectangle(cr, box.x, bg.position_y, box.width, h);
                break;
            case litehtml::background_repeat_repeat_y:
                cairo_rectangle(cr, bg.position_x, box.y, w, box.height);
                break;
            case litehtml::background_repeat_repeat:
                cairo_rectangle(cr, box.x, box.y, box.width, box.height);
                break;
        }
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
    }
    cairo_restore(cr);
}

void HtmlPage::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b, const litehtml::position& pos,
                            bool) {
    cairo_t* cr = cairoOf(hdc);
    beginDrawing(cr);
    const double x = pos.x, y = pos.y, w = pos.width, h = pos.height;
    // A side that is not drawn counts as 0, so its neighbours end square there and the inner
    // outline reaches the edge.
    const double l = drawn(b.left) ? b.left.width : 0, t = drawn(b.top) ? b.top.width : 0;
    const double r = drawn(b.right) ? b.right.width : 0, bo = drawn(b.bottom) ? b.bottom.width : 0;
    bool rounded =
        b.radius.top_left_x || b.radius.top_right_x || b.radius.bottom_left_x || b.radius.bottom_right_x;
    if (rounded) {
        // A rounded frame in the top border's colour: the outline less the inside.
        const litehtml::border& c = drawn(b.top)     ? b.top
                                    : drawn(b.left)  ? b.left
                                    : drawn(b.right) ? b.right
                                                     : b.bottom;
        // When no side is drawn the choice above ends at the bottom border, so it has to be tested
        // again.
        if (drawn(c)) {
            litehtml::border_radiuses inner = b.radius;
            litehtml::margins m;
            m.left = int(l), m.right = int(r), m.top = int(t), m.bottom = int(bo);
            // The inner corners shrink by the border widths: a radius of 10 beside a border of 3
            // becomes 7.
            inner -= m;
            // Both outlines run the same way round, so the default winding rule would fill the
            // middle as well. Under even-odd the area inside both counts twice and stays empty.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            roundedRectangle(cr, x, y, w, h, b.radius);
            roundedRectangle(cr, x + l, y + t, w - l - r, h - t - bo, inner);
            setColor(cr, c.color);
            cairo_fill(cr);
        }
        cairo_restore(cr);
        return;
    }
    // Each side a trapezoid, so corners meet on the diagonal.
    auto side = [&](const litehtml::border& border, std::initializer_list<std::pair<double, double>> points) {
        if (!drawn(border)) return;
        bool first = true;
        for (auto [px, py] : points) {
            if (first)
                cairo_move_to(cr, px, py);
            else
                cairo_line_to(cr, px, py);
            first = false;
        }
        cairo_close_path(cr);
        setColor(cr, border.color);
        cairo_fill(cr);
    };
    // For a box 100 wide at 0,0 with a top of 4 and sides of 2, the points are 0,0, 100,0, 98,4
    // and 2,4.
    side(b.top, {{x, y}, {x + w, y}, {x + w - r, y + t}, {x + l, y + t}});
    side(b.bottom, {{x, y + h}, {x + w, y + h}, {x + w - r, y + h - bo}, {x + l, y + h - bo}});
    side(b.left, {{x, y}, {x + l, y + t}, {x + l, y + h - bo}, {x, y + h}});
    side(b.right, {{x + w, y}, {x + w - r, y + t}, {x + w - r, y + h - bo}, {x + w, y + h}});
    cairo_restore(cr);
}

void HtmlPage::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radii, bool, bool) {
    // Nothing is clipped yet: the entry takes effect in beginDrawing until del_clip removes it,
    // last in, first out.
    clips_.push_back({pos, radii});
}

void HtmlPage::del_clip() {
    if (!clips_.empty()) clips_.pop_back();
}

// ---------------------------------------------------------------- the page around the document

void HtmlPage::set_caption(const litehtml::tchar_t* caption) {
    title_ = caption ? caption : "";
}

void HtmlPage::set_base_url(const litehtml::tchar_t* base_url) {
    // The reference is kept as written for reuse, and is resolved against the page's address
    // rather than the current base, so a second call does not build on the first.
    if (base_url && *base_url) baseHref_ = base_url, base_ = resolveAddress(address_, base_url);
}

void HtmlPage::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void HtmlPage::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) {
    // Stored for release to hand over; the page does not follow the link itself.
    if (url && *url) clicked_ = resolveAddress(base_, url);
}

void HtmlPage::set_cursor(const litehtml::tchar_t*) {}

void HtmlPage::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
    // Style sheets load only from the page's own folder: a remote one would have to be waited for.
    std::string address = resolve(url.c_str(), baseurl.c_str());
    auto path = filePathOf(address);
    // The folder rule comes before the gate, and both before the file is read. On refusal text and
    // baseurl stay as litehtml passed them.
    if (!path || baseFolder_.empty() || !isInsideFolder(*path, baseFolder_)) return;
    if (mayLoad_ && !mayLoad_(address, WebLoad::styleSheet)) return;
    if (auto css = files::read(*path)) {
        text = *css;
        // References inside the sheet are then resolved against the sheet's address and not the
        // page's.
        baseurl = address;
    }
}

void HtmlPage::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, viewportWidth_, viewportHeight_);
}

std::shared_ptr<litehtml::element> HtmlPage::create_element(const litehtml::tchar_t*,
                                                            const litehtml::string_map&,
                                                            const std::shared_ptr<litehtml::document>&) {
    // With nullptr litehtml makes its own element for the tag.
    return nullptr;
}

void HtmlPage::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = viewportWidth_;
    media.height = viewportHeight_;
    // The page is told that the device is as large as its viewport, so queries on either size
    // agree.
    media.device_width = viewportWidth_;
    media.device_height = viewportHeight_;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    // The same 96 pixels to the inch that pt_to_px reckons with.
    media.resolution = 96;
}

void HtmlPage::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "en";
    culture = "";
}

}  // namespace engine::native
