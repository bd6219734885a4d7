/*
 * Splits an address into its parts with libcurl's URL parser and classifies the host it finds.
 * Text that libcurl rejects gets a second chance in parseOpaque, which takes forms without "//".
 * Hosts are stored in lower case and without IPv6 brackets, and the checks at the end rely on that
 * form.
 */
#include "engine/net/Url.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace engine::net {

namespace {

struct UrlHandleDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

std::string part(CURLU* u, CURLUPart which, unsigned flags = 0) {
    char* value = nullptr;
    // A part that is absent and a lookup that fails both come back as an empty string.
    if (curl_url_get(u, which, &value, flags) != CURLUE_OK || !value) return {};
    std::string out(value);
    curl_free(value);
    return out;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool validScheme(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

bool hasSpaceOrControl(std::string_view s) {
    // Bytes are taken as unsigned because UTF-8 bytes from 0x80 up could otherwise be negative and
    // count as control characters.
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

// "mailto:someone@example.org", "tel:123": a scheme and an opaque rest.
std::optional<Url> parseOpaque(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || !validScheme(text.substr(0, colon))) return std::nullopt;
    std::string_view rest = text.substr(colon + 1);
    // With "//" after the colon the address is one libcurl has already rejected, so it must not
    // pass as opaque.
    if (rest.empty() || rest.substr(0, 2) == "//") return std::nullopt;
    Url url;
    url.scheme = lower(std::string(text.substr(0, colon)));
    // The fragment is cut off first because a '?' after '#' belongs to it: "a:b#c?d" gives path
    // "b", fragment "c?d" and no query.
    size_t hash = rest.find('#');
    if (hash != std::string_view::npos) url.fragment = rest.substr(hash + 1), rest = rest.substr(0, hash);
    size_t question = rest.find('?');
    if (question != std::string_view::npos)
        url.query = rest.substr(question + 1), rest = rest.substr(0, question);
    url.path = rest;
    url.text = url.scheme + ":" + std::string(text.substr(colon + 1));
    return url;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
    if (text.empty() || hasSpaceOrControl(text)) return std::nullopt;
    std::unique_ptr<CURLU, UrlHandleDeleter> handle(curl_url());
    if (!handle) return std::nullopt;
    std::string input(text);
    // The flag also admits schemes libcurl cannot transfer, so a parsed Url is not necessarily
    // http or https.
    if (curl_url_set(handle.get(), CURLUPART_URL, input.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return parseOpaque(text);
    CURLU* u = handle.get();
    Url url;
    url.hierarchical = true;
    url.scheme = lower(part(u, CURLUPART_SCHEME));
    url.user = part(u, CURLUPART_USER);
    url.password = part(u, CURLUPART_PASSWORD);
    url.host = lower(part(u, CURLUPART_HOST));
    if (url.host.size() >= 2 && url.host.front() == '[' && url.host.back() == ']')
        url.host = url.host.substr(1, url.host.size() - 2);
    // The flag fills in the scheme's usual port, 443 for https; where none is known the port
    // becomes 0.
    std::string port = part(u, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    url.port = port.empty() ? 0 : std::atoi(port.c_str());
    url.path = part(u, CURLUPART_PATH);
    url.query = part(u, CURLUPART_QUERY);
    url.fragment = part(u, CURLUPART_FRAGMENT);
    url.text = part(u, CURLUPART_URL);
    return url;
}

bool Url::isLoopback() const {
    if (host == "localhost" || host == "::1") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    return false;
}

bool Url::hostIsAddress() const {
    in_addr v4{};
    in6_addr v6{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

}  // namespace engine::net
