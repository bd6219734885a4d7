#pragma once
// The HTML pages of the ad components: banner pages built from an ad's addresses, the style that
// fits an ad into its frame, and the viewport tag. Addresses and texts that come from an answer
// are escaped before they go into a page, and only http and https addresses are used.

#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/native/HtmlEscape.h"
#include "engine/native/WebAddress.h"

namespace qv::ads {

using engine::native::escapeHtml;
// An absolute http or https address with a host and nothing but address characters.
using engine::native::isWebAddress;

// "<html><head>", the viewport tag, "</head><body style="margin:0; padding:0;">", then
// <div id="adContainer"><a href=CLICK><img src=IMAGE/></a></div> with both addresses escaped and
// in the quotes given, then "</body></html>".
std::string imageLinkPage(std::string_view viewportTag, std::string_view click, std::string_view image,
                          char quote = '"');

// Puts the rules that centre an ad of width x height into the page: before the last "</style>"
// after a <style type="text/css">, else in a style element of its own before the last "</head>"
// after a "<head>"; a page with neither (or without the closing tag) stays as it is.
std::string insertAdStyle(std::string page, double width, double height);

// A number as the pages write it: up to 14 significant digits, no trailing zeros.
std::string numberText(double value);
// An id of the configuration (a text or a number) as requests send it.
std::string idText(const engine::Value& value);

struct ViewportFacts {
    bool android = false;
    bool iPad = false;
    bool noScalingOnIPad = false;
    double pixelsPerPoint = 1;  // device pixels per content point, vertically
};
// The viewport meta tag of the platform.
std::string viewportMetaTag(const ViewportFacts& facts);

}  // namespace qv::ads
