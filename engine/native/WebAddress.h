#pragma once
// Addresses as the web pop-up and the address opener see them: their parts, relative references
// resolved against a page's address (the standard algorithm, dot segments removed), and local
// pages as file addresses. Nothing here touches the network.

#include <optional>
#include <string>
#include <string_view>

namespace engine::native {

struct AddressParts {
    std::string scheme;  // lower case; empty for a relative reference
    std::string authority;
    std::string path;
    std::string query;  // without the "?"
    std::string fragment;
    bool hasAuthority = false;  // "//" was present (a file address has an empty one)
    bool hasQuery = false;
    bool hasFragment = false;
};

AddressParts splitAddress(std::string_view address);
std::string joinAddress(const AddressParts& parts);

// The lower-case scheme ("https"), or "" when the text does not start with one.
std::string schemeOf(std::string_view address);
// How a refused address is named in a log line: by its scheme only ("a \"javascript:\" address"),
// since the rest may carry tokens.
std::string describeScheme(std::string_view address);
// The host of an address with an authority, lower case, without user or port; "" otherwise.
std::string hostOf(std::string_view address);
// The address without its query and fragment.
std::string withoutQuery(std::string_view address);
// No spaces, control characters or bytes outside printable ASCII (which an address carries
// percent-encoded).
bool hasOnlyAddressCharacters(std::string_view address);

// An http or https address with a host and only address characters: one the pop-up may fetch.
bool isWebAddress(std::string_view address);

// The reference resolved against the base address; a reference with its own scheme stands alone.
std::string resolveAddress(std::string_view base, std::string_view reference);

// "file://" and the absolute path, percent-encoded where needed.
std::string fileAddressOf(const std::string& absolutePath);
// The local path of a file address (percent-decoded, query and fragment dropped); nothing for
// another scheme, a host other than "" or "localhost", or an encoded NUL.
std::optional<std::string> filePathOf(std::string_view address);
// Whether the path, with links and dot segments resolved, lies inside the folder.
bool isInsideFolder(const std::string& path, const std::string& folder);

}  // namespace engine::native
