#pragma once
// Message digests and keyed digests (OpenSSL's libcrypto), as raw bytes or lower-case hex.

#include <string>
#include <string_view>

namespace engine::net {

enum class DigestKind { Md5, Sha1, Sha256 };

// The raw digest of the bytes.
std::string digest(DigestKind kind, std::string_view bytes);
// The raw HMAC of the message under the key.
std::string hmac(DigestKind kind, std::string_view key, std::string_view message);
// Lower-case hexadecimal of raw bytes.
std::string toHex(std::string_view bytes);

inline std::string md5Hex(std::string_view bytes) {
    return toHex(digest(DigestKind::Md5, bytes));
}
inline std::string hmacMd5Hex(std::string_view key, std::string_view message) {
    return toHex(hmac(DigestKind::Md5, key, message));
}

}  // namespace engine::net
