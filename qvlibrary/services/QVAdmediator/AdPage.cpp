/*
 * Builds and adjusts the HTML for ads: a page with one linked image, a style for the ad container,
 * and the viewport tag that fits the device. Numbers go into the markup through numberText, which
 * keeps them short. Every function works on its arguments alone, and insertAdStyle changes and
 * returns its own copy of the page.
 */
#include "qvlibrary/services/QVAdmediator/AdPage.h"

#include <cstdio>

namespace qv::ads {

std::string imageLinkPage(std::string_view viewportTag, std::string_view click, std::string_view image,
                          char quote) {
    // The same quote character surrounds both attribute values, so a caller can choose the kind
    // that suits where the page will be embedded. The addresses are escaped because a raw quote in
    // one would end its attribute early.
    std::string q(1, quote);
    return "<html><head>" + std::string(viewportTag) +
           "</head><body style=\"margin:0; padding:0;\"><div id=\"adContainer\"><a href=" + q +
           escapeHtml(click) + q + "><img src=" + q + escapeHtml(image) + q + "/></a></div></body></html>";
}

std::string numberText(double value) {
    char text[64];
    // %.14g drops needless zeros: 320.0 becomes "320" and 2.5 stays "2.5". The longest result has
    // about 21 characters, well within the buffer.
    std::snprintf(text, sizeof text, "%.14g", value);
    return text;
}

// A numeric id is written without a fraction, 12345 as "12345", but digits beyond the fourteenth
// are rounded. Any other value must be a text.
std::string idText(const engine::Value& value) {
    return value.isNumber() ? numberText(value.asNumber()) : value.asText();
}

namespace {

// Inserts text before the last `close` that comes after the first `open`; false when there is none.
bool insertBeforeLastClosing(std::string& page, std::string_view open, std::string_view close,
                             std::string_view text) {
    size_t opening = page.find(open);
    if (opening == std::string::npos) return false;
    size_t closing = page.rfind(close);
    // rfind gives the last closing tag of the page. If even that one lies before the end of the
    // opening tag, none follows and the page stays unchanged.
    if (closing == std::string::npos || closing < opening + open.size()) return false;
    page.insert(closing, text);
    return true;
}

}  // namespace

std::string insertAdStyle(std::string page, double width, double height) {
    const std::string style = "#adContainer { width:" + numberText(width) + "; height:" + numberText(height) +
                              "; display: table-cell; vertical-align: middle; } "
                              "#adContainer img { display: block; margin: 0px auto; }";
    constexpr std::string_view kStyleOpen = "<style type=\"text/css\">";
    // The rules go to the end of the last existing style block, where they win over earlier rules
    // of equal specificity. Without such a block a new one is put at the end of the head, and a
    // page with neither comes back as it was.
    if (page.find(kStyleOpen) != std::string::npos) {
        insertBeforeLastClosing(page, kStyleOpen, "</style>", style);
        return page;
    }
    if (page.find("<head>") != std::string::npos)
        insertBeforeLastClosing(page, "<head>", "</head>", std::string(kStyleOpen) + style + "</style>");
    return page;
}

std::string viewportMetaTag(const ViewportFacts& facts) {
    if (facts.android)
        return "<meta name=\"viewport\" content=\"width=320; initial-scale=1; minimum-scale=1; "
               "maximum-scale=2; user-scalable=0;\"/>";
    if (facts.iPad) {
        double s = facts.pixelsPerPoint;
        // Only values above 4 are halved: 5 gives 2.5, while 4 stays 4.
        if (s > 4) s /= 2;
        double width = 320;
        // Comes after the halving and overrides it: without scaling the factor is 1 and the width
        // 160, whatever pixelsPerPoint says.
        if (facts.noScalingOnIPad) s = 1, width = 160;
        // One factor serves as initial, minimum and maximum scale, which leaves no room for
        // zooming. With a pixelsPerPoint of 2 all three are 2 and the width is 320.
        const std::string n = numberText(s);
        return "<meta name=\"viewport\" content=\"width=" + numberText(width) + "; initial-scale=" + n +
               "; minimum-scale=" + n + "; maximum-scale=" + n + "; user-scalable=0;\"/>";
    }
    return "<meta name=\"viewport\" content=\"width=320; user-scalable=0;\"/>";
}

}  // namespace qv::ads
