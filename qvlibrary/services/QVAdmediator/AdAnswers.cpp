/*
 * Turns the bodies ad servers send into small structs, and prepares the pages and links that come
 * with them. The XML readers parse a document and pick elements by name, the TapIt reader decodes
 * JSON, and the AdMob and gmsg functions only search and edit text. A body that does not parse
 * gives the reader's default struct or nothing. The functions share no state and can be called in
 * any order. Addresses are handed on unchecked, so the caller has to test them before use.
 */
#include "qvlibrary/services/QVAdmediator/AdAnswers.h"

#include <cstdlib>

#include "engine/core/Json.h"
#include "engine/core/Value.h"
#include "engine/core/Xml.h"
#include "engine/net/Encoding.h"

namespace qv::ads {

namespace {

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty `from` matches at every position, and the loop below would never end.
    if (from.empty()) return text;
    // The search goes on behind the new text, so a replacement that contains `from` is not
    // replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Inserts `text` after every occurrence of `after`.
std::string insertAfterEach(std::string page, std::string_view after, std::string_view text) {
    // The next search starts behind both the marker and the inserted text, so text that holds the
    // marker itself cannot keep the loop running.
    for (size_t at = page.find(after); at != std::string::npos;
         at = page.find(after, at + after.size() + text.size()))
        page.insert(at + after.size(), text);
    return page;
}

// A JSON number, or a text holding one (servers send both).
double numberOf(const engine::Value& v) {
    if (v.isNumber()) return v.asNumber();
    if (!v.isText()) return 0;
    const std::string& s = v.asText();
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // The whole text has to be the number: "320" gives 320, "320px" and "" give 0. The comparison
    // d == d fails only for NaN, which strtod reads from "nan".
    return end && end != s.c_str() && *end == '\0' && d == d ? d : 0;
}

}  // namespace

HereweadAnswer readHereweadAnswer(std::string_view body) {
    HereweadAnswer answer;
    auto doc = engine::xml::Document::parse(body);
    if (!doc) return answer;
    answer.image = doc->elementText("imageSource");
    answer.click = doc->elementText("clickUrl");
    answer.exists = doc->elementText("exists");
    return answer;
}

std::optional<ImageAd> readInmobiAnswer(std::string_view body) {
    auto doc = engine::xml::Document::parse(body);
    if (!doc) return std::nullopt;
    auto image = doc->elementText("ImageURL");
    auto click = doc->elementText("AdURL");
    if (!image || !click) return std::nullopt;
    return ImageAd{*image, *click};
}

InneractiveAnswer readInneractiveAnswer(std::string_view body) {
    InneractiveAnswer answer;
    auto doc = engine::xml::Document::parse(body);
    if (!doc) return answer;
    // A missing attribute is unequal to "OK", so ok stays false. The client id and the ad are read
    // regardless of ok, and the caller must look at ok itself.
    answer.ok = doc->elementAttribute("tns:Response", "Error") == "OK";
    if (auto id = doc->elementAttribute("tns:Client", "Id")) answer.clientId = *id;
    auto click = doc->elementText("tns:URL");
    auto image = doc->elementText("tns:Image");
    if (click && image) answer.ad = ImageAd{*image, *click};
    return answer;
}

TapitAnswer readTapitAnswer(std::string_view body) {
    TapitAnswer answer;
    auto decoded = engine::json::decode(body);
    // A JSON array decodes to a list: only an object is an answer.
    if (!decoded.value || !decoded.value->isTable() || decoded.value->asTable().length() > 0) {
        answer.error = true;
        return answer;
    }
    engine::Table t = decoded.value->asTable();
    // Tested before the other fields, so an answer with both an error and html counts as an error
    // and its html is not read.
    if (t.has("error")) {
        answer.error = true;
        return answer;
    }
    answer.type = t.text("type");
    answer.html = t.text("html");
    answer.adWidth = numberOf(t.get("adWidth"));
    answer.adHeight = numberOf(t.get("adHeight"));
    answer.adtitle = t.text("adtitle");
    answer.declinestring = t.text("declinestring");
    answer.calltoaction = t.text("calltoaction");
    answer.clickurl = t.text("clickurl");
    return answer;
}

// A browser ignores the renamed attribute: target="_blank" becomes target_disabled="_blank", and
// the link loads in the same view, where the address listener can hear it.
std::string tapitPage(std::string_view viewportTag, std::string_view html) {
    return "<html><head>" + std::string(viewportTag) +
           "</head><body style=\"margin:0; padding:0; text-align:center\">" +
           replaceAll(std::string(html), "target=", "target_disabled=") + "</body></html>";
}

std::optional<std::string> admobPage(std::string_view body, std::string_view viewportTag) {
    if (body.find("<html>") == std::string_view::npos) return std::nullopt;
    // The server's viewport tags are renamed before ours goes in. In the other order our own tag
    // would be renamed with them.
    std::string page =
        replaceAll(std::string(body), "<meta name=\"viewport\"", "<meta name=\"viewport_disabled\"");
    return insertAfterEach(std::move(page), "<head>", std::string(viewportTag) + "<meta charset='utf-8'>");
}

std::optional<GmsgLink> readGmsgLink(std::string_view address) {
    constexpr std::string_view kScheme = "gmsg://";
    // The scheme may stand anywhere in the address; what comes before it is ignored.
    size_t at = address.find(kScheme);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = address.substr(at + kScheme.size());
    size_t question = rest.find('?');
    // Without a "?" the position is npos, and substr then takes the whole rest.
    std::string_view beforeQuery = rest.substr(0, question);
    GmsgLink link;
    // gmsg://host/path: the path begins at the first "/" after the host.
    size_t slash = beforeQuery.find('/');
    link.path = slash == std::string_view::npos ? "/" : std::string(beforeQuery.substr(slash));
    if (question == std::string_view::npos) return link;
    std::string query(rest.substr(question + 1));
    // The HTML escapes must go before the query is split, or "&amp;u=" would not begin a pair
    // named "u". As "&amp;" is replaced first, a doubly escaped "&amp;lt;" also ends as "<".
    query = replaceAll(replaceAll(replaceAll(std::move(query), "&amp;", "&"), "&lt;", "<"), "&gt;", ">");
    // Pairs at their first "="; a later key wins; only "u" is used.
    for (const auto& [key, value] : engine::net::decodeQuery(query))
        if (key == "u") link.u = value;
    return link;
}

}  // namespace qv::ads
