#pragma once
// Addresses: parsing into parts (through libcurl's own parser, so that what we check is exactly what
// the transfer will use), and the facts the network layer decides on.

#include <optional>
#include <string>
#include <string_view>

#include "engine/net/Encoding.h"

namespace engine::net {

struct Url {
    std::string scheme;         // lower case: "http", "https", "mailto", ...
    std::string user;           // as written (still percent-encoded)
    std::string password;       // as written
    std::string host;           // lower case; an IPv6 address without its brackets
    int port = 0;               // the explicit port, else the scheme's default, else 0
    std::string path;           // "/a/b"; for an address without "//" (mailto:, tel:) the rest after ":"
    std::string query;          // without "?", still encoded
    std::string fragment;       // without "#"
    bool hierarchical = false;  // written with "//" and a host part
    std::string text;           // the whole address, normalised

    // Nothing for a relative address, a malformed one, or one holding spaces or control characters.
    static std::optional<Url> parse(std::string_view text);

    bool isHttp() const { return scheme == "http" || scheme == "https"; }
    bool hasCredentials() const { return !user.empty() || !password.empty(); }
    // The host is this machine: "localhost", 127.x.y.z or ::1.
    bool isLoopback() const;
    // The host is written as an IP address, so reaching it needs no name lookup.
    bool hostIsAddress() const;
    Pairs queryPairs(bool plusIsSpace = false) const { return decodeQuery(query, plusIsSpace); }
};

}  // namespace engine::net
