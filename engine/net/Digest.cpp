/*
 * Computes plain and keyed digests through libcrypto in one call each, with algorithm picking the
 * method for both. A failed call gives an empty string, which toHex turns into empty text.
 */
#include "engine/net/Digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace engine::net {

namespace {

const EVP_MD* algorithm(DigestKind kind) {
    switch (kind) {
        case DigestKind::Md5:
            return EVP_md5();
        case DigestKind::Sha1:
            return EVP_sha1();
        case DigestKind::Sha256:
            return EVP_sha256();
    }
    // Reached only by a value outside the enumerators, as the switch returns for each named one.
    return EVP_sha256();
}

}  // namespace

std::string digest(DigestKind kind, std::string_view bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    // Receives the true length: 16 bytes for Md5, 20 for Sha1, 32 for Sha256.
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out, &size, algorithm(kind), nullptr) != 1) return {};
    return std::string(reinterpret_cast<char*>(out), size);
}

std::string hmac(DigestKind kind, std::string_view key, std::string_view message) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // An empty key is legal; HMAC wants a non-null pointer for it all the same.
    static const unsigned char empty = 0;
    const void* keyData = key.empty() ? static_cast<const void*>(&empty) : key.data();
    if (!HMAC(algorithm(kind), keyData, static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), out, &size))
        return {};
    return std::string(reinterpret_cast<char*>(out), size);
}

std::string toHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, as a negative char would index outside the digits. The byte 0xAF gives "a", then
    // "f".
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

}  // namespace engine::net
