// Fuzz target for the ad networks' XML answers (Herewead, InMobi, inneractive): any bytes must be
// read or refused cleanly, and what is read goes into a page only as escaped text.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "qvlibrary/QVAdmediator/AdAnswers.h"
#include "qvlibrary/QVAdmediator/AdPage.h"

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
    if (inner.clientId.empty() && !inner.ok && inner.ad) std::abort();
    return 0;
}
