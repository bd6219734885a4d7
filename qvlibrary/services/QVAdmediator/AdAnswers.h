#pragma once
// Reading the ad servers' answers: what each adapter takes from a body, with a real parser for XML
// (engine/core/Xml) and JSON. Nothing here trusts the body: a missing, malformed or unusable part
// gives no ad. Pages are built by the adapters (AdPage.h).

#include <optional>
#include <string>
#include <string_view>

namespace qv::ads {

// Herewead: the image, click address and `exists` flag, each when its element is there.
struct HereweadAnswer {
    std::optional<std::string> image, click, exists;
};
HereweadAnswer readHereweadAnswer(std::string_view body);

// InMobi: the image and ad addresses, both needed.
struct ImageAd {
    std::string image;
    std::string click;
};
std::optional<ImageAd> readInmobiAnswer(std::string_view body);

// inneractive: whether the server said OK, the client id it gave ("0" when none) and the ad's
// addresses, when there.
struct InneractiveAnswer {
    bool ok = false;
    std::string clientId = "0";
    std::optional<ImageAd> ad;
};
InneractiveAnswer readInneractiveAnswer(std::string_view body);

// TapIt: a JSON object. An `error` field, or a body that is no object, is an error answer.
struct TapitAnswer {
    bool error = false;
    std::string type;  // "banner", "html", "text", "alert" or anything the server sent
    std::string html;
    double adWidth = 0, adHeight = 0;
    // An alert ad.
    std::string adtitle, declinestring, calltoaction, clickurl;
};
TapitAnswer readTapitAnswer(std::string_view body);
// The page of a TapIt banner: its html with links kept from opening frames of their own.
std::string tapitPage(std::string_view viewportTag, std::string_view html);

// AdMob: the banner page made from the body (server viewport tags switched off, ours in every
// head), or nothing when the body is not a page.
std::optional<std::string> admobPage(std::string_view body, std::string_view viewportTag);

// A "gmsg://" address of an AdMob banner: its path ("/click", "/open", ...) and the decoded
// value of its "u" parameter (empty when absent).
struct GmsgLink {
    std::string path;
    std::string u;
};
std::optional<GmsgLink> readGmsgLink(std::string_view address);

}  // namespace qv::ads
