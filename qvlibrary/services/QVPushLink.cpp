#include "qvlibrary/services/QVPushLink.h"

#include <cctype>
#include <regex>

#include "engine/net/Url.h"

namespace qv::QVPushLink {

namespace {

bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
// Letters and digits of any script: bytes past ASCII belong to a word too.
bool isWordByte(unsigned char c) {
    return std::isalnum(c) || c >= 0x80;
}
bool isAsciiPunctuation(unsigned char c) {
    return c < 0x80 && std::ispunct(c);
}
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool startsWord(std::string_view text, size_t at) {
    return at == 0 || !isWordByte(text[at - 1]);
}
bool endsWord(std::string_view text, size_t at) {
    return at >= text.size() || !isWordByte(text[at]) || !isWordByte(text[at - 1]);
}

// "try" as a word of its own, one space, and every following character up to ASCII punctuation.
std::optional<std::string> defaultLinkWord(std::string_view text) {
    for (size_t i = 0; i + 4 <= text.size(); ++i) {
        if (lower(text.substr(i, 3)) != "try" || text[i + 3] != ' ' || !startsWord(text, i)) continue;
        size_t end = i + 4;
        while (end < text.size() && !isAsciiPunctuation(text[end])) ++end;
        return std::string(text.substr(i, end - i));
    }
    return std::nullopt;
}

// The configured pattern's capture, from its first match that stands as whole words.
std::optional<std::string> patternLinkWord(std::string_view full, const std::regex& re) {
    const std::string text(full.substr(0, kPatternTextLimit));
    try {
        for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
            const std::smatch& m = *it;
            const size_t from = static_cast<size_t>(m.position(0)),
                         to = from + static_cast<size_t>(m.length(0));
            if (m.size() < 2 || !m[1].matched || m.length(0) == 0) continue;
            if (startsWord(text, from) && endsWord(text, to)) return m[1].str();
        }
    } catch (const std::regex_error&) {  // too complex for this text
    }
    return std::nullopt;
}

}  // namespace

bool isWebAddress(std::string_view text) {
    auto url = engine::net::Url::parse(text);
    return url && url->isHttp() && url->hierarchical && !url->host.empty();
}

std::optional<std::string> addressWord(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        size_t end = i;
        while (end < text.size() && !isBlank(text[end])) ++end;
        std::string_view word = text.substr(i, end - i);
        std::string head = lower(word.substr(0, 8));
        if ((head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0) && isWebAddress(word))
            return std::string(word);
        i = end;
    }
    return std::nullopt;
}

bool isValidPattern(const std::string& pattern) {
    try {
        std::regex re(pattern, std::regex::ECMAScript);
        return true;
    } catch (const std::regex_error&) {
        return false;
    }
}

std::optional<std::string> linkWord(std::string_view text, const std::string& pattern) {
    if (!pattern.empty() && isValidPattern(pattern))
        return patternLinkWord(text, std::regex(pattern, std::regex::ECMAScript));
    return defaultLinkWord(text);
}

std::string slug(std::string_view word) {
    std::string out;
    out.reserve(word.size());
    for (char c : word)
        out += isBlank(c) ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace qv::QVPushLink
