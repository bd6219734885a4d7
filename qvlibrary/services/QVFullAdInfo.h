#pragma once
// The cross-promotion banner info ("fullbanner-info.json"), as the maker's server sends it: a JSON
// object from banner keys to {apps: [package ids], img: image address, url: address a touch
// opens, purge: "true" to download the image again}. The reader picks the first banner meant for
// an application. The file comes from the network: nothing in it is trusted, and a key becomes a
// file name only when it is a plain name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv::QVFullAdInfo {

inline constexpr size_t kMaxKeyLength = 100;

struct Banner {
    std::string key;
    std::string img;
    std::string url;
    bool purge = false;
};

struct Reading {
    bool readable = false;         // the text is a JSON object
    std::optional<Banner> banner;  // the first usable banner meant for the application
    size_t refusedKeys = 0;        // banners for the application passed over for their key
    size_t malformed = 0;          // banners for the application passed over for a missing img or url
};

// Letters, digits, '-' and '_' only, 1 to kMaxKeyLength of them: a name that stays a file name
// inside its folder.
bool isPlainKey(std::string_view key);

Reading read(std::string_view text, std::string_view appId);

}  // namespace qv::QVFullAdInfo
