#pragma once
// How a push's text leads to a link (QVPush), on its own so that it can be tried on any text:
// - an http or https address standing as a word of its own (the first one) is the link itself;
// - otherwise a link word: by default "try" as a word of its own, one space, and every following
//   character up to the first ASCII punctuation ("Try Super Game now!" gives "Try Super Game
//   now"); or the capture of a configured pattern (ECMAScript) whose match stands as whole words;
// - the link word becomes a slug: blanks turned into "-", letters to lower case.
// Push texts come from outside: nothing here fails on any text.

#include <optional>
#include <string>
#include <string_view>

namespace qv::QVPushLink {

// A configured pattern only looks at this much of a text.
inline constexpr size_t kPatternTextLimit = 1024;

std::optional<std::string> addressWord(std::string_view text);
// By the pattern when it is given and valid, else by the default rule.
std::optional<std::string> linkWord(std::string_view text, const std::string& pattern = {});
bool isValidPattern(const std::string& pattern);
std::string slug(std::string_view word);
// An http or https address with a host.
bool isWebAddress(std::string_view text);

}  // namespace qv::QVPushLink
