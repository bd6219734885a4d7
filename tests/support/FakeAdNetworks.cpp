/*
 * Checks the requests that an ad client sends to six ad endpoints and builds the replies a fake
 * server gives back. A request enters through checkAdRequest, which compares its path and hands it
 * to the checker for that network; the checker returns the first problem as a sentence, or an
 * empty string when all is as expected. adReply makes an answer in the network's own format, and
 * serveAdNetwork installs a reply and its check on the same path. fakeAdNetworkSettings builds
 * client settings from those same paths, so the two sides stay in step.
 */
#include "tests/support/FakeAdNetworks.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

namespace testsupport {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Compared byte for byte with what the client sends, and for TapIt in form-encoded form, so any
// change here must be made in the client too.
constexpr const char* kIOSUserAgent =
    "Mozilla/5.0 (iPhone; U; CPU iPhone OS 4_2 like Mac OS X; en) AppleWebKit/533.17.9 (KHTML, like "
    "Gecko) Version/5.0.2 Mobile/8F190 Safari/6533.18.5";
constexpr const char* kAndroidUserAgent =
    "Mozilla/5.0 (Linux; U; Android 2.2; en-us; Nexus One Build/FRF91) AppleWebKit/533.1 (KHTML, like "
    "Gecko) Version/4.0 Mobile Safari/533.1";

// The pairs of a query or form body as sent (not decoded), in order; an empty last piece (a query
// that ends with "&") is not a pair.
Pairs rawPairs(const std::string& text) {
    // Splits at "&" and then at the first "=" of each piece. "a=1&b&" gives a with 1 and b with
    // the marker "<no =>", which keeps a key without "=" apart from one with an empty value. An
    // empty piece in the middle does count as a pair, with an empty key.
    Pairs out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t amp = text.find('&', pos);
        std::string piece = text.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        size_t eq = piece.find('=');
        out.emplace_back(piece.substr(0, eq),
                         eq == std::string::npos ? std::string("<no =>") : piece.substr(eq + 1));
        if (amp == std::string::npos) break;
        pos = amp + 1;
    }
    return out;
}

bool digits(const std::string& s) {
    // Empty text is not a number, so a missing value fails too. The characters are taken as
    // unsigned because std::isdigit is undefined for negative values.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The ad servers' form encoding, written out from its rules: CR LF for a line feed, "%XX" for every
// byte but ASCII letters, digits and spaces, then "+" for spaces.
std::string formEncoded(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned so that bytes from 128 up give the right hexadecimal digits below. "a/b c"
    // becomes "a%2Fb+c".
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "%0D%0A";
        } else if (c == ' ') {
            out += '+';
        } else if (std::isalnum(c) && c < 128) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string xmlEscaped(const std::string& text) {
    // Works one character at a time, so the ampersand of an inserted entity is not escaped again.
    // The result fits element text and attributes in double quotes.
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// The first problem found, as a sentence.
struct Problems {
    std::string first;
    void operator()(bool ok, const std::string& what) {
        if (!ok && first.empty()) first = what;
    }
};

// A missing header and a wrong value are reported differently; the value is read only when the
// header exists.
void checkHeader(Problems& problem, const RecordedRequest& r, const char* name, const std::string& value) {
    auto h = r.header(name);
    problem(h.has_value(), std::string("no header ") + name);
    if (h) problem(*h == value, std::string("header ") + name + " is \"" + *h + "\", not \"" + value + "\"");
}

// Keys in exactly this order, with these values where one is given (nullptr: any).
void checkOrderedPairs(Problems& problem, const Pairs& pairs,
                       const std::vector<std::pair<std::string, const char*>>& expected, size_t from = 0) {
    // Compares by position, starting at index from, and stops at the first missing pair. Pairs
    // after the expected ones are not noticed here, so callers compare the total themselves.
    // Positions in messages count from 1.
    for (size_t i = 0; i < expected.size(); ++i) {
        size_t at = from + i;
        if (at >= pairs.size()) {
            problem(false, "no pair " + expected[i].first);
            return;
        }
        problem(pairs[at].first == expected[i].first,
                "pair " + std::to_string(at + 1) + " is " + pairs[at].first + ", not " + expected[i].first);
        if (expected[i].second)
            problem(pairs[at].second == expected[i].second, expected[i].first + " is \"" + pairs[at].second +
                                                                "\", not \"" + expected[i].second + "\"");
    }
}

// Gives the first match, or an empty string when the key is absent. Absent and empty look alike,
// so presence has to be checked by other means.
std::string value(const Pairs& pairs, const std::string& key) {
    for (const auto& [k, v] : pairs)
        if (k == key) return v;
    return {};
}

// Checks the 23 pairs that open the query, then those that depend on how many requests the client
// has made, then an optional test flag.
std::string checkAdmob(const RecordedRequest& r, const AdRequestExpectations& e) {
    Problems problem;
    problem(r.method == "GET", "not a GET");
    checkHeader(problem, r, "User-Agent", expectedUserAgent(e.android));
    Pairs pairs = rawPairs(r.query);
    checkOrderedPairs(problem, pairs,
                      {{"u_audio", "1"},
                       {"hl", "en"},
                       {"preqs", nullptr},
                       {"app_name", nullptr},
                       {"u_h", "480"},
                       {"cap_bs", "1"},
                       {"u_so", "p"},
                       {"u_w", "320"},
                       {"ptime", nullptr},
                       {"js", e.android ? "afma-sdk-a-v4.3.1" : "afma-sdk-i-v5.0.5"},
                       {"slotname", nullptr},
                       {"platform", nullptr},
                       {"submodel", nullptr},
                       {"u_sd", "2"},
                       {"format", "320x50_mb"},
                       {"output", "html"},
                       {"region", "mobile_app"},
                       {"u_tz", "-120"},
                       {"ex", "1"},
                       {"client_sdk", "1"},
                       {"askip", nullptr},
                       {"caps", "SdkAdmobApiForAds"},
                       {"jsv", "3"}});
    // The numeric checks below rely on the fixed pairs being in place.
    if (!problem.first.empty()) return problem.first;
    const std::string preqs = value(pairs, "preqs");
    problem(digits(preqs) && preqs != "0", "preqs is not a count");
    // std::stol throws on text that is not a number, so a bad count must leave here.
    if (!problem.first.empty()) return problem.first;
    const long count = std::stol(preqs);
    // The expected value is the count's remainder by 5: request 7 needs "2" and request 5 needs
    // "0".
    problem(value(pairs, "askip") == std::to_string(count % 5), "askip does not follow the request count");
    // Index of the first pair after the fixed list above; it has to change with the length of that
    // list.
    size_t rest = 23;
    // The first request has a ptime of 1 and no prl. Later ones add prl and net at positions 23
    // and 24, which moves rest to 25.
    if (count == 1) {
        problem(value(pairs, "ptime") == "1", "the first request's ptime is not 1");
        problem(value(pairs, "prl").empty(), "the first request carries prl");
    } else {
        problem(digits(value(pairs, "ptime")), "ptime is not a number of ms");
        checkOrderedPairs(problem, pairs, {{"prl", nullptr}, {"net", "wi"}}, rest);
        const std::string prl = value(pairs, "prl");
        // The digits test comes first, so std::stol is not reached with empty or other text.
        problem(digits(prl) && std::stol(prl) >= 500 && std::stol(prl) <= 600, "prl is not from 500 to 600");
        rest += 2;
    }
    // The flag may only come last. The comma keeps the increment under the if, so rest grows only
    // when there is a further pair.
    if (pairs.size() > rest) checkOrderedPairs(problem, pairs, {{"adtest", "on"}}, rest), ++rest;
    problem(pairs.size() == rest, "pairs after the last one expected");
    return problem.first;
}

// Checks the raw text of the XML body first, then its 13 elements in order, and last the values
// inside them.
std::string checkHerewead(const RecordedRequest& r, const AdRequestExpectations& e) {
    Problems problem;
    problem(r.method == "POST", "not a POST");
    checkHeader(problem, r, "User-Agent", expectedUserAgent(e.android));
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // rfind with position 0 can match only at the start, so this is a prefix test.
    problem(r.body.rfind(declaration, 0) == 0, "the body does not start with the XML declaration");
    problem(r.body.find_first_of("\r\n") == std::string::npos, "the body has line breaks");
    pugi::xml_document doc;
    problem(bool(doc.load_buffer(r.body.data(), r.body.size())), "the body is not XML");
    // If parsing failed this may be a null node, whose name pugixml gives as an empty string, so
    // the next check still works.
    pugi::xml_node parameters = doc.document_element();
    problem(std::string(parameters.name()) == "Parameters", "the root is not Parameters");
    if (!problem.first.empty()) return problem.first;
    const char* order[] = {"CodeVersion", "RequestType", "ResponseType", "ChannelID", "ZoneID",
                           "UserIP",      "Url",         "ReferrerUrl",  "SessionID", "UserAgent",
                           "Random",      "UserID",      "Headers"};
    const std::set<std::string> cdata = {"Url", "ReferrerUrl", "UserAgent", "Headers"};
    size_t i = 0;
    for (pugi::xml_node child : parameters.children()) {
        // Keeps order[i] within the array when the body has too many elements.
        if (i >= std::size(order)) {
            problem(false, std::string("an element after Headers: ") + child.name());
            break;
        }
        problem(std::string(child.name()) == order[i], std::string("element ") + std::to_string(i + 1) +
                                                           " is " + child.name() + ", not " + order[i]);
        // An empty element has no first child and so fails as well. pugixml keeps CDATA as a node
        // type of its own, which makes the difference visible.
        if (cdata.count(order[i]))
            problem(child.first_child().type() == pugi::node_cdata,
                    std::string(order[i]) + " is not in CDATA");
        ++i;
    }
    // The loop reports extra elements; a body that ends early leaves i below 13 and is caught
    // here.
    problem(i == std::size(order), "elements are missing");
    // A missing or empty element gives an empty string, as child_value() does not return null.
    auto text = [&](const char* name) { return std::string(parameters.child(name).child_value()); };
    problem(text("CodeVersion") == "PHP-20100920", "CodeVersion");
    problem(text("RequestType") == "TEST" || text("RequestType") == "LIVE", "RequestType");
    problem(text("ResponseType") == "XML", "ResponseType");
    problem(text("UserAgent") == expectedUserAgent(e.android), "UserAgent");
    const std::string user = text("UserID");
    problem(
        user.size() == 32 && std::all_of(user.begin(), user.end(),
                                         [](char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); }),
        "UserID is not 32 lower-case hexadecimal digits");
    const std::string session = text("SessionID");
    // With a user id of 32 digits, position 32 holds the "_" and everything from 33 on must be a
    // number.
    problem(session.rfind(user + "_", 0) == 0 &&
                digits(session.substr(std::min(session.size(), user.size() + 1))),
            "SessionID is not the user id, \"_\" and a number");
    problem(digits(text("Random")), "Random is not the time in seconds");
    const std::string headers = text("Headers");
    problem(headers.rfind("Client-IP=", 0) == 0 && headers.size() >= 2 &&
                headers.substr(headers.size() - 2) == " |",
            "Headers is not \"Client-IP=\", the address and \" |\"");
    return problem.first;
}

// Serves both the live and the sandbox endpoint, which differ only in their path.
std::string checkInmobi(const RecordedRequest& r, const AdRequestExpectations& e) {
    Problems problem;
    problem(r.method == "POST", "not a POST");
    const std::string sdk = e.android ? "InMobi_AndroidSDK=1.1 (Specs)"
                                      : "inmobi_iossdk=3.0.2 (iPhone; iPhone OS 4.2; HW iPhone3,1)";
    checkHeader(problem, r, "Content-Type", "application/x-www-form-urlencoded");
    checkHeader(problem, r, "User-Agent", sdk);
    checkHeader(problem, r, "X-Inmobi-Phone-Useragent", expectedUserAgent(e.android));
    checkHeader(problem, r, "Mk-Banner-Size", "9");
    // The site id is taken from the request's own header and then expected again as the first pair
    // of the body, so the two must agree.
    const std::string site = r.header("X-Mkhoj-SiteID").value_or("");
    problem(!site.empty(), "no site id");
    // Kept in a named string, as the list below holds only pointers into it.
    const std::string encodedSdk = formEncoded(sdk);
    Pairs pairs = rawPairs(r.body);
    checkOrderedPairs(problem, pairs,
                      {{"mk-siteid", site.c_str()},
                       {"u-id", ""},
                       {"mk-carrier", ""},
                       {"mk-version", "pr-SPEC-ATATA-20090521"},
                       {"h-user-agent", encodedSdk.c_str()},
                       {"d-localization", "en_US"},
                       {"d-netType", "wifi"},
                       {"mk-ad-slot", "9"}});
    problem(pairs.size() == 8, "the body has pairs after mk-ad-slot");
    return problem.first;
}

std::string checkInneractive(const RecordedRequest& r, const AdRequestExpectations& e) {
    Problems problem;
    problem(r.method == "GET", "not a GET");
    checkHeader(problem, r, "User-Agent", expectedUserAgent(e.android));
    Pairs pairs = rawPairs(r.query);
    checkOrderedPairs(problem, pairs,
                      {{"aid", nullptr},
                       {"v", "Sm2m-1.5.3"},
                       {"po", e.android ? "559" : "642"},
                       {"w", "320"},
                       {"h", "480"},
                       {"hid", ""},
                       {"cid", nullptr}});
    // Seven fixed pairs fill positions 0 to 6. If fs is at 7, next++ checks it there and moves t
    // to 8; otherwise t itself must be at 7.
    size_t next = 7;
    if (pairs.size() > next && pairs[next].first == "fs")
        checkOrderedPairs(problem, pairs, {{"fs", "true"}}, next++);
    checkOrderedPairs(problem, pairs, {{"t", nullptr}}, next);
    problem(digits(value(pairs, "t")), "t is not the time in seconds");
    problem(pairs.size() == next + 1, "pairs after t");
    return problem.first;
}

// Unlike the other checks of pairs, this one accepts any order: it compares the set of keys and
// then the values.
std::string checkTapit(const RecordedRequest& r, const AdRequestExpectations& e) {
    Problems problem;
    problem(r.method == "GET", "not a GET");
    problem(!r.query.empty() && r.query.back() == '&', "the query does not end with \"&\"");
    Pairs pairs = rawPairs(r.query);
    std::set<std::string> keys;
    // insert() reports false for a key already in the set, which exposes duplicates that the set
    // alone would hide.
    for (const auto& [k, v] : pairs) problem(keys.insert(k).second, "pair " + k + " twice");
    std::set<std::string> expected = {"zone",   "ua",  "udid", "format", "carrier", "connection_speed",
                                      "plugin", "mode"};
    // An optional key joins the expected set only when it was sent, so the comparison below
    // accepts requests with and without it.
    if (keys.count("adtype")) {
        expected.insert("adtype");
        problem(value(pairs, "adtype") == "2" || value(pairs, "adtype") == "10", "adtype is not 2 or 10");
    }
    if (e.android) {
        expected.insert("sdk");
        problem(value(pairs, "sdk") == "android-v1.7.1", "sdk");
    } else {
        expected.insert({"client", "version"});
        problem(value(pairs, "client") == "iOS-SDK" && value(pairs, "version") == "2.0.0",
                "client or version");
    }
    // Equal sets mean that nothing is missing and nothing is extra. The tests for empty values
    // below depend on this, since value() gives the same result for an absent key.
    problem(keys == expected, "not the pairs a TapIt request carries");
    problem(!value(pairs, "zone").empty(), "no zone");
    problem(value(pairs, "ua") == formEncoded(expectedUserAgent(e.android)),
            "ua is not the form-encoded user agent");
    problem(value(pairs, "udid").empty(), "udid is not empty");
    problem(value(pairs, "format") == "json", "format");
    problem(value(pairs, "carrier") == "unknown", "carrier");
    problem(value(pairs, "connection_speed") == "1", "connection_speed");
    const std::string plugin = value(pairs, "plugin");
    // More than four characters are needed, so a bare "-1.0" with no name before it fails.
    problem(plugin.size() > 4 && plugin.substr(plugin.size() - 4) == "-1.0", "plugin does not end in -1.0");
    problem(value(pairs, "mode").empty() || value(pairs, "mode") == "test", "mode");
    return problem.first;
}

FakeReply xmlReply(std::string body) {
    return {.body = std::move(body), .contentType = "text/xml"};
}

}  // namespace

const char* expectedUserAgent(bool android) {
    return android ? kAndroidUserAgent : kIOSUserAgent;
}

// These names are also what namedAdRequestCheck looks up, so renaming one changes the name by
// which its check is found.
const char* adNetworkName(AdNetwork network) {
    switch (network) {
        case AdNetwork::Admob:
            return "admob";
        case AdNetwork::Herewead:
            return "herewead";
        case AdNetwork::Inmobi:
            return "inmobi";
        case AdNetwork::InmobiSandbox:
            return "inmobiSandbox";
        case AdNetwork::Inneractive:
            return "inneractive";
        case AdNetwork::Tapit:
            return "tapit";
    }
    return "";
}

// Has to agree with the method that each checker demands.
std::string adNetworkMethod(AdNetwork network) {
    return network == AdNetwork::Herewead || network == AdNetwork::Inmobi ||
                   network == AdNetwork::InmobiSandbox
               ? "POST"
               : "GET";
}

std::string adNetworkPath(AdNetwork network) {
    switch (network) {
        case AdNetwork::Admob:
            return "/admob/mads/gma";
        case AdNetwork::Herewead:
            return "/herewead/ad";
        case AdNetwork::Inmobi:
            return "/inmobi/showad.asm";
        case AdNetwork::InmobiSandbox:
            return "/inmobi-sandbox/showad.asm";
        case AdNetwork::Inneractive:
            return "/inneractive/simpleM2M/clientRequestAd";
        case AdNetwork::Tapit:
            return "/tapit/adrequest.php";
    }
    return "/";
}

std::string checkAdRequest(AdNetwork network, const RecordedRequest& r, const AdRequestExpectations& e) {
    // A wrong path is reported at once, before any check that is particular to the network.
    if (r.path != adNetworkPath(network)) return "the path is " + r.path + ", not " + adNetworkPath(network);
    switch (network) {
        case AdNetwork::Admob:
            return checkAdmob(r, e);
        case AdNetwork::Herewead:
            return checkHerewead(r, e);
        case AdNetwork::Inmobi:
        case AdNetwork::InmobiSandbox:
            return checkInmobi(r, e);
        case AdNetwork::Inneractive:
            return checkInneractive(r, e);
        case AdNetwork::Tapit:
            return checkTapit(r, e);
    }
    return "unknown network";
}

// Tries each network's name, plain for iOS and with "-android" for Android, so "tapit" and
// "tapit-android" give two checks. An unknown name gives an empty function, which must be tested
// before it is called.
RequestCheck namedAdRequestCheck(const std::string& name) {
    for (AdNetwork n : {AdNetwork::Admob, AdNetwork::Herewead, AdNetwork::Inmobi, AdNetwork::InmobiSandbox,
                        AdNetwork::Inneractive, AdNetwork::Tapit})
        for (bool android : {false, true})
            if (name == std::string(adNetworkName(n)) + (android ? "-android" : ""))
                return [n, android](const RecordedRequest& r) {
                    return checkAdRequest(n, r, {.android = android});
                };
    return {};
}

FakeReply adReply(AdNetwork network, AdAnswer answer, const std::string& image, const std::string& click) {
    // Garbage and server errors look the same for all networks, so they return before the switch.
    if (answer == AdAnswer::Garbage) return {.bodySize = 512, .garbage = true};
    if (answer == AdAnswer::ErrorStatus) return {.status = 500, .body = "the ad server fell over"};
    // A late answer is a complete banner; only the delay added at the end sets it apart.
    const bool banner = answer == AdAnswer::Banner || answer == AdAnswer::TooLate;
    // Escaped copies are for the replies that put the addresses in attributes or element text.
    // Herewead's reply uses the plain ones, because CDATA is not unescaped by an XML parser.
    const std::string img = xmlEscaped(image), go = xmlEscaped(click);
    FakeReply reply;
    switch (network) {
        case AdNetwork::Admob:
            reply = banner
                        ? FakeReply{.body =
                                        "<html><head><meta name=\"viewport\" content=\"width=device-width\">"
                                        "</head><body style=\"margin:0\"><a href=\"" +
                                        go + "\"><img src=\"" + img + "\"/></a></body></html>",
                                    .contentType = "text/html"}
                        : FakeReply{.body = "", .contentType = "text/html"};
            break;
        case AdNetwork::Herewead:
            // Both addresses are sent even without an ad; the exists element alone, 1 or 0, tells
            // the two cases apart.
            reply = xmlReply("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ad><imageSource><![CDATA[" + image +
                             "]]></imageSource><clickUrl><![CDATA[" + click +
                             "]]></clickUrl><exists><![CDATA[" + (banner ? "1" : "0") + "]]></exists></ad>");
            break;
        case AdNetwork::Inmobi:
        case AdNetwork::InmobiSandbox:
            reply = xmlReply(banner ? "<AdResponse><Ads number=\"1\"><Ad type=\"banner\"><ImageURL>" + img +
                                          "</ImageURL><AdURL>" + go + "</AdURL></Ad></Ads></AdResponse>"
                                    : "<AdResponse><Ads number=\"0\"/></AdResponse>");
            break;
        case AdNetwork::Inneractive:
            reply = xmlReply(
                std::string("<tns:Response Error=\"") + (banner ? "OK" : "NoAd") +
                "\" xmlns:tns=\"http://www.inner-active.com/SimpleM2M/M2MResponse\"><tns:Client "
                "Id=\"CID42\"/>" +
                (banner ? "<tns:Ad><tns:URL>" + go + "</tns:URL><tns:Image>" + img + "</tns:Image></tns:Ad>"
                        : "") +
                "</tns:Response>");
            break;
        case AdNetwork::Tapit:
            // The HTML sits inside a JSON string, so each of its quotes needs a backslash in the
            // reply itself, on top of the C++ escapes.
            reply = {.body = banner ? "{\"type\":\"html\",\"html\":\"<a href=\\\"" + click +
                                          "\\\" target=\\\"_blank\\\"><img src=\\\"" + image +
                                          "\\\"/></a>\",\"adWidth\":320,\"adHeight\":50}"
                                    : "{\"error\":\"No ad available at this time\"}",
                     .contentType = "application/json"};
            break;
    }
    // Set after the switch, because each case there assigns the whole reply and would wipe out an
    // earlier delay.
    if (answer == AdAnswer::TooLate) reply.delayMs = kTooLateMs;
    return reply;
}

void serveAdNetwork(FakeServices& fake, AdNetwork network, FakeReply reply, const AdRequestExpectations& e) {
    fake.on(adNetworkMethod(network), adNetworkPath(network), std::move(reply));
    // Registered with "*" and not the network's method; the checker itself reports a request made
    // with the wrong one. The lambda holds copies of network and e, so it does not depend on the
    // caller's objects when a request arrives later.
    fake.expect("*", adNetworkPath(network),
                [network, e](const RecordedRequest& r) { return checkAdRequest(network, r, e); });
}

engine::Table fakeAdNetworkSettings(const std::string& base) {
    // The paths begin with a slash, so base must not end with one. AdMob's entry takes only the
    // first part, "/admob", and its requests must still arrive at the full path from
    // adNetworkPath.
    auto url = [&](AdNetwork n) { return base + adNetworkPath(n); };
    return engine::Table{
        {"admob", engine::Table{{"baseURL", base + "/admob"},
                                {"host", "127.0.0.1"},
                                {"conversionHost", "conversion.test"},
                                {"testPublisherId", "a14e5e1b2c3d4f5"},
                                {"appIdentifier", "com.plimmets.test"}}},
        {"herewead", engine::Table{{"endpoint", url(AdNetwork::Herewead)},
                                   {"siteURL", "https://site.test/"},
                                   {"userIdText", "plim"}}},
        {"inmobi", engine::Table{{"liveEndpoint", url(AdNetwork::Inmobi)},
                                 {"sandboxEndpoint", url(AdNetwork::InmobiSandbox)},
                                 {"testSiteId", "4028cb962895efc50128fc99d4b7025b"}}},
        {"inneractive", engine::Table{{"endpoint", url(AdNetwork::Inneractive)}}},
        {"tapit",
         engine::Table{
             {"endpoint", url(AdNetwork::Tapit)}, {"testZone", "7979"}, {"plugin", "plimmets-sdl-1.0"}}},
    };
}

}  // namespace testsupport
