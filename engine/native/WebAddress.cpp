/*
 * Cuts addresses into parts as plain text and builds the other answers on those parts: host,
 * scheme, resolved reference, local file path. splitAddress and joinAddress are the pair in the
 * middle, and resolveAddress splits both of its inputs, picks parts from each and joins the
 * result. Malformed input gives an empty string, false or nullopt rather than an exception of its
 * own. No state is kept between calls, and only isInsideFolder asks the file system.
 */
#include "engine/native/WebAddress.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace engine::native {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Length of the scheme at the start (up to, not including, ':'); 0 when there is none.
size_t schemeLength(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return 0;
    for (size_t i = 1; i < s.size(); ++i) {
        unsigned char c = s[i];
        if (c == ':') return i;
        // A '/', '?' or '#' before the first ':' ends the search, so "a/b:c" is a path without a
        // scheme.
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return 0;
    }
    return 0;
}

// Removes "." and ".." segments of a path (the standard's remove_dot_segments).
std::string removeDotSegments(std::string_view in) {
    std::vector<std::string_view> out;
    bool absolute = !in.empty() && in[0] == '/';
    size_t i = absolute ? 1 : 0;
    bool trailing = false;
    // Runs once more when i equals the size, so that a final '/' yields an empty last segment:
    // "/a/" gives "a" and "", joined again as "/a/".
    while (i <= in.size()) {
        size_t slash = in.find('/', i);
        std::string_view seg =
            in.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i);
        bool last = slash == std::string_view::npos;
        if (seg == ".") {
            trailing = last;
        } else if (seg == "..") {
            // A ".." with nothing left to remove is dropped: "/../a" becomes "/a".
            if (!out.empty()) out.pop_back();
            trailing = last;
        } else {
            out.push_back(seg);
            trailing = false;
        }
        if (last) break;
        i = slash + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t k = 0; k < out.size(); ++k) {
        if (k) result += '/';
        result += out[k];
    }
    // A path ending in a dot segment names a folder and keeps its slash: "/a/b/.." becomes "/a/".
    if (trailing && !result.empty() && result.back() != '/') result += '/';
    return result;
}

// The reference replaces what follows the base's last '/': "/a/b" with "c" gives "/a/c".
std::string mergePaths(const AddressParts& base, std::string_view reference) {
    if (base.hasAuthority && base.path.empty()) return "/" + std::string(reference);
    size_t slash = base.path.rfind('/');
    if (slash == std::string::npos) return std::string(reference);
    return base.path.substr(0, slash + 1) + std::string(reference);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

AddressParts splitAddress(std::string_view s) {
    AddressParts p;
    if (size_t n = schemeLength(s)) {
        p.scheme = lower(s.substr(0, n));
        s.remove_prefix(n + 1);
    }
    // The fragment is cut first, then the query, then the authority: a '?' after '#' belongs to
    // the fragment, and a '/' inside a query must not end the authority.
    if (size_t hash = s.find('#'); hash != std::string_view::npos) {
        p.hasFragment = true;
        p.fragment = std::string(s.substr(hash + 1));
        s = s.substr(0, hash);
    }
    if (size_t q = s.find('?'); q != std::string_view::npos) {
        p.hasQuery = true;
        p.query = std::string(s.substr(q + 1));
        s = s.substr(0, q);
    }
    if (s.substr(0, 2) == "//") {
        p.hasAuthority = true;
        s.remove_prefix(2);
        size_t slash = s.find('/');
        p.authority = std::string(s.substr(0, slash));
        s = slash == std::string_view::npos ? std::string_view() : s.substr(slash);
    }
    p.path = std::string(s);
    return p;
}

// The has flags, not the text, decide on "?" and "#", so an empty query or fragment survives
// splitting and joining.
std::string joinAddress(const AddressParts& p) {
    std::string out;
    if (!p.scheme.empty()) out += p.scheme + ":";
    if (p.hasAuthority) out += "//" + p.authority;
    out += p.path;
    if (p.hasQuery) out += "?" + p.query;
    if (p.hasFragment) out += "#" + p.fragment;
    return out;
}

std::string schemeOf(std::string_view address) {
    size_t n = schemeLength(address);
    return n ? lower(address.substr(0, n)) : std::string();
}

std::string describeScheme(std::string_view address) {
    std::string scheme = schemeOf(address);
    return scheme.empty() ? std::string("an address without a scheme") : "a \"" + scheme + ":\" address";
}

std::string hostOf(std::string_view address) {
    AddressParts p = splitAddress(address);
    if (!p.hasAuthority) return {};
    std::string_view host = p.authority;
    // User information goes before the port is looked for, as it may hold a ':' itself:
    // "u:p@HOST:80" gives "host".
    if (size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    // A bracketed IPv6 host has colons inside, so it is taken up to its ']', brackets included.
    if (!host.empty() && host[0] == '[') {
        size_t close = host.find(']');
        return close == std::string_view::npos ? std::string() : lower(host.substr(0, close + 1));
    }
    return lower(host.substr(0, host.find(':')));
}

std::string withoutQuery(std::string_view address) {
    size_t cut = address.find_first_of("?#");
    return std::string(address.substr(0, cut));
}

bool hasOnlyAddressCharacters(std::string_view address) {
    // Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned (they exceed
    // 0x7e). An empty address passes.
    return std::all_of(address.begin(), address.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

bool isWebAddress(std::string_view address) {
    std::string scheme = schemeOf(address);
    return (scheme == "http" || scheme == "https") && hasOnlyAddressCharacters(address) &&
           !hostOf(address).empty();
}

std::string resolveAddress(std::string_view base, std::string_view reference) {
    AddressParts r = splitAddress(reference);
    if (!r.scheme.empty()) {
        r.path = removeDotSegments(r.path);
        return joinAddress(r);
    }
    AddressParts b = splitAddress(base);
    AddressParts t;
    t.scheme = b.scheme;
    if (r.hasAuthority) {
        t.hasAuthority = true;
        t.authority = r.authority;
        t.path = removeDotSegments(r.path);
        t.hasQuery = r.hasQuery, t.query = r.query;
    } else {
        t.hasAuthority = b.hasAuthority;
        t.authority = b.authority;
        // Without a path of its own the reference stays on the base's page: against "/a/b?x", "?y"
        // gives "/a/b?y" and an empty reference gives "/a/b?x".
        if (r.path.empty()) {
            t.path = b.path;
            if (r.hasQuery)
                t.hasQuery = true, t.query = r.query;
            else
                t.hasQuery = b.hasQuery, t.query = b.query;
        } else {
            t.path = removeDotSegments(r.path[0] == '/' ? r.path : mergePaths(b, r.path));
            t.hasQuery = r.hasQuery, t.query = r.query;
        }
    }
    // The base's fragment is not inherited, even by an empty reference.
    t.hasFragment = r.hasFragment;
    t.fragment = r.fragment;
    return joinAddress(t);
}

// Escapes byte by byte, so a space becomes "%20". Escaping '%', '?' and '#' too lets filePathOf
// read the same path back.
std::string fileAddressOf(const std::string& absolutePath) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : absolutePath) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> filePathOf(std::string_view address) {
    AddressParts p = splitAddress(address);
    if (p.scheme != "file") return std::nullopt;
    if (p.hasAuthority && !p.authority.empty() && lower(p.authority) != "localhost") return std::nullopt;
    std::string path;
    for (size_t i = 0; i < p.path.size(); ++i) {
        char c = p.path[i];
        // A '%' without two hex digits after it is kept as it stands.
        if (c == '%' && i + 2 < p.path.size() && hexValue(p.path[i + 1]) >= 0 &&
            hexValue(p.path[i + 2]) >= 0) {
            char decoded = char(hexValue(p.path[i + 1]) * 16 + hexValue(p.path[i + 2]));
            // A zero byte would end the path early wherever it is passed on as a C string.
            if (decoded == '\0') return std::nullopt;
            path += decoded;
            i += 2;
        } else {
            path += c;
        }
    }
    if (path.empty() || path[0] != '/') return std::nullopt;
    return path;
}

// Both paths are made canonical first, which resolves ".." and symbolic links; the tail need not
// exist. The comparison goes by whole elements, so "/data/web2" is not inside "/data/web".
bool isInsideFolder(const std::string& path, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path root = fs::weakly_canonical(folder, ec);
    // An empty root has no elements to match, so without this check other paths would count as
    // inside it.
    if (ec || root.empty()) return false;
    fs::path target = fs::weakly_canonical(path, ec);
    if (ec) return false;
    auto [rootEnd, targetPos] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    if (rootEnd != root.end()) {
        // A folder given with a trailing slash ends in an empty element.
        if (!(std::next(rootEnd) == root.end() && rootEnd->empty())) return false;
    }
    // Something must remain after the root: the folder itself is not inside.
    return targetPos != target.end();
}

}  // namespace engine::native
