#pragma once
// One laid-out web page: liblitehtml parses the HTML and lays it out through this container,
// which measures and draws with cairo (HtmlFonts) and takes its images from HtmlImages. Positions
// are CSS pixels of the page, which are content points. No script runs: the HTML is only drawn.

#include <cairo.h>
#include <litehtml.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/native/HtmlCheck.h"
#include "engine/native/HtmlFonts.h"
#include "engine/native/HtmlImages.h"
#include "engine/native/WebPopup.h"

namespace engine::native {

class HtmlPage final : public litehtml::document_container {
  public:
    struct Params {
        std::string html{};                // checked by checkHtml (HtmlCheck.h)
        std::string address{};             // where the page came from: links and images resolve against it
        std::string baseFolder{};          // local images and style sheets must lie inside it; "": none load
        Fetch fetch{};                     // for remote images
        LoadGate mayLoad{};                // asked about every image and style sheet; absent: all may
        std::function<void()> onChange{};  // an image arrived: layout and drawing changed
    };
    // The layout's tree may nest deeper than the parser's by the boxes it adds around table parts
    // (a row and a table around a lone cell): the drawing's stack allows this much.
    static constexpr size_t kMaxLayoutDepth = 4 * kMaxPageDepth;

    // Laying out a table lays out its cells several times over, so that the time grows
    // exponentially with tables inside tables (about 2.5 times a level): past this many a page
    // takes longer than a frame. Real pages nest three or four.
    static constexpr size_t kMaxTableNesting = 8;

    // Nothing when the page's elements, with the boxes the layout adds around table parts, nest
    // deeper than the layout may walk, or its tables nest too deeply to lay out in time (the
    // parser's tree was measured already; this is the tree the layout, drawing and touches walk);
    // refusal then says why.
    static std::unique_ptr<HtmlPage> create(const Params& params, std::string* refusal = nullptr);
    ~HtmlPage();

    // Lays the page out for a viewport of that size, when it changed or an image arrived.
    void layout(int viewportWidth, int viewportHeight);
    int contentWidth() const;
    int contentHeight() const;
    // Draws the part of the page under the viewport, scrolled by (scrollX, scrollY).
    void draw(cairo_t* cr, int scrollX, int scrollY);

    // A press and its release at a point of the viewport; the release gives the link's address
    // when one was activated (resolved against the page), else "".
    void press(int x, int y, int scrollX, int scrollY);
    std::string release(int x, int y, int scrollX, int scrollY);
    void cancelPress();

    const std::string& title() const { return title_; }
    const std::string& address() const { return address_; }

    // The same page shown again at another address (the same page with another query): links
    // resolve against it from now on, and changes are told to this listener.
    void reuse(const std::string& address, std::function<void()> onChange, LoadGate mayLoad);
    // Kept while no view shows it: it tells nobody of changes and loads nothing more.
    void detach();

    // --- litehtml::document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                    bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                      const litehtml::position& draw_pos, bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(
        const litehtml::tchar_t* tag_name, const litehtml::string_map& attributes,
        const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

  private:
    explicit HtmlPage(const Params& params);
    std::string resolve(const litehtml::tchar_t* reference, const litehtml::tchar_t* base) const;
    // Saves the state and clips to every clip set; the caller restores.
    void beginDrawing(cairo_t* cr) const;

    struct Clip {
        litehtml::position box;
        litehtml::border_radiuses radii;
    };

    std::string address_, baseHref_, base_, baseFolder_, title_, clicked_;
    LoadGate mayLoad_;
    std::function<void()> onChange_;
    HtmlFonts fonts_;
    std::unordered_map<litehtml::uint_ptr, std::unique_ptr<HtmlFont>> fontsMade_;
    std::shared_ptr<HtmlImages> images_;
    std::vector<Clip> clips_;
    int viewportWidth_ = 0, viewportHeight_ = 0;
    bool needsLayout_ = true;
    // Last: the document goes first, while the fonts and images it refers to still exist.
    litehtml::document::ptr document_;
};

}  // namespace engine::native
