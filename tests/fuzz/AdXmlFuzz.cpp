// Fuzz target for the ad networks' XML answers (Herewead, InMobi, inneractive): any bytes must be
// read or refused cleanly, what is read goes into a page only as escaped text, and the client id
// that inneractive names goes back to it as one query value.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/net/Encoding.h"
#include "qvlibrary/services/QVAdmediator/AdAnswers.h"
#include "qvlibrary/services/QVAdmediator/AdPage.h"

namespace {

// Nothing the server sent may open or close a tag or an attribute of the page.
void checkEscaped(const std::string& text) {
    if (qv::ads::escapeHtml(text).find_first_of("<>\"'") != std::string::npos) std::abort();
    // The page's tags are the template's alone.
    auto tags = [](const std::string& page) {
        size_t n = 0;
        for (char c : page) n += c == '<';
        return n;
    };
    static const size_t kTemplateTags = tags(qv::ads::imageLinkPage("", "", ""));
    if (tags(qv::ads::imageLinkPage("", text, text)) != kTemplateTags) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    auto herewead = qv::ads::readHereweadAnswer(body);
    if (herewead.image) checkEscaped(*herewead.image);
    if (herewead.click) checkEscaped(*herewead.click);
    if (auto inmobi = qv::ads::readInmobiAnswer(body)) checkEscaped(inmobi->image + inmobi->click);
    auto inner = qv::ads::readInneractiveAnswer(body);
    if (inner.ad) checkEscaped(inner.ad->click);
    // "0" unless the answer names a client; any id it names, an empty one too, is sent back whole
    // in the next request's query, and never adds a pair of its own.
    if (body.find("tns:Client") == std::string_view::npos && inner.clientId != "0") std::abort();
    const std::string cid = engine::net::urlEncode(inner.clientId);
    if (cid.find_first_of("&=#?+ \r\n") != std::string::npos) std::abort();
    if (engine::net::percentDecode(cid) != inner.clientId) std::abort();
    // An ad needs both its addresses.
    if (inner.ad &&
        (body.find("tns:URL") == std::string_view::npos || body.find("tns:Image") == std::string_view::npos))
        std::abort();
    return 0;
}
