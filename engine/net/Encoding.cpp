/*
 * Converts between raw bytes and the text forms used in queries, form bodies and base64. The
 * percent encoders share isAsciiAlnum and appendEscaped and differ in the marks they keep and in
 * how they write a space. encodeQuery and encodeForm each hand their own encoder to joinPairs, and
 * decodeQuery splits first and then decodes each part with percentDecode.
 */
#include "engine/net/Encoding.h"

#include <openssl/evp.h>

namespace engine::net {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool isAsciiAlnum(unsigned char c) {
    // Plain ranges, because std::isalnum depends on the locale.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void appendEscaped(std::string& out, unsigned char c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

std::string joinPairs(const Pairs& pairs, std::string (*encode)(std::string_view)) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        // Empty only before the first pair, as even a pair of empty strings adds "=".
        if (!out.empty()) out += '&';
        out += encode(name);
        out += '=';
        out += encode(value);
    }
    return out;
}

}  // namespace

std::string urlEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (isAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out += static_cast<char>(c);
        else
            appendEscaped(out, c);
    }
    return out;
}

std::string percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Both digits must lie within the text, so a "%4" at the end is kept as it is.
        if (c == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                // With the loop's own step this passes the whole escape. The decoded byte is not
                // read again: "%2541" gives "%41", not "A".
                i += 2;
                continue;
            }
        }
        out += (plusIsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

std::string formEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (unsigned char c : text) {
        // A carriage return has no case of its own and is escaped below, so "\r\n" comes out as
        // "%0D%0D%0A"; line ends are expected as bare line feeds.
        if (c == '\n') {
            out += "%0D%0A";
        } else if (c == ' ') {
            out += '+';
        } else if (isAsciiAlnum(c)) {
            out += static_cast<char>(c);
        } else {
            appendEscaped(out, c);
        }
    }
    return out;
}

std::string encodeQuery(const Pairs& pairs) {
    return joinPairs(pairs, urlEncode);
}

std::string encodeForm(const Pairs& pairs) {
    return joinPairs(pairs, [](std::string_view text) {
        std::string out;
        out.reserve(text.size());
        for (unsigned char c : text) {
            if (isAsciiAlnum(c) || c == '*' || c == '-' || c == '.' || c == '_')
                out += static_cast<char>(c);
            else if (c == ' ')
                out += '+';
            else
                appendEscaped(out, c);
        }
        return out;
    });
}

Pairs decodeQuery(std::string_view query, bool plusIsSpace) {
    Pairs out;
    while (!query.empty()) {
        // Splitting comes before decoding, so an escaped separator stays inside its value:
        // "a=1%262" gives "a" with "1&2".
        size_t amp = query.find('&');
        std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        size_t eq = piece.find('=');
        if (eq == std::string_view::npos) continue;
        out.emplace_back(percentDecode(piece.substr(0, eq), plusIsSpace),
                         percentDecode(piece.substr(eq + 1), plusIsSpace));
    }
    return out;
}

std::string base64Encode(std::string_view bytes) {
    // Four characters for each started group of three bytes: 4 bytes need 8. EVP_EncodeBlock also
    // writes a zero byte after them, which falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    // Checked here because EVP_DecodeBlock ignores white space at the ends. "=" may stand only in
    // the last two places with nothing else after it, so "ab=c" is turned down.
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool tail = i + 2 >= text.size();
        if (c == '=' && tail) {
            ++padding;
        } else if (padding > 0 || !(isAsciiAlnum(c) || c == '+' || c == '/')) {
            return std::nullopt;  // a character outside the alphabet, or data after padding
        }
    }
    // "TQ==" decodes to 3 bytes, and taking off its 2 padding characters leaves the single byte
    // "M".
    std::string out(text.size() / 4 * 3, '\0');
    int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // The block decoder counts the padding as zero bytes.
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

}  // namespace engine::net
