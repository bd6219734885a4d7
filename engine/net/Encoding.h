#pragma once
// Text encodings the online components need: percent (URL) encoding, the form encoding that ad
// servers expect, query and form bodies built from ordered pairs, and base64.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::net {

// Ordered name/value pairs: a query or a form body keeps the order it was given.
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes every byte but the unreserved ones (letters, digits, "-", ".", "_", "~"), so the
// result is safe as one path segment, query name or query value.
std::string urlEncode(std::string_view text);

// Turns every "%" followed by two hexadecimal digits back into its byte; anything else is kept as
// it is (a lone "%" too). With plusIsSpace, "+" becomes a space, as in form bodies.
std::string percentDecode(std::string_view text, bool plusIsSpace = false);

// The form encoding of the ad servers: line feeds become CR LF, every byte that is not an ASCII
// letter, digit or space becomes "%XX" (upper-case hex), then spaces become "+".
std::string formEncode(std::string_view text);

// "a=1&b=2" with names and values percent-encoded (urlEncode); nothing for no pairs.
std::string encodeQuery(const Pairs& pairs);
// An application/x-www-form-urlencoded body as browsers send it: letters, digits and "*-._" stay,
// spaces become "+", every other byte "%XX". (Ad servers that want formEncode's stricter form get
// their values encoded by it.)
std::string encodeForm(const Pairs& pairs);
// Splits "a=1&b=2" at "&" and each piece at its first "="; pieces without "=" are skipped. Names and
// values are percent-decoded ("+" as a space when plusIsSpace).
Pairs decodeQuery(std::string_view query, bool plusIsSpace = false);

// Standard base64 (RFC 4648) with padding.
std::string base64Encode(std::string_view bytes);
// Nothing when the text is not padded standard base64 (line breaks are not accepted either).
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace engine::net
