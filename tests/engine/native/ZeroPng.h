#pragma once
// A valid PNG of any size whose pixels are all zero (black), written without holding its pixels:
// its deflate stream is one literal zero and then copies of the byte before, so a 16,000 x 16,000
// image takes a few megabytes and a fraction of a second. For tests and benchmarks of images that
// are expensive to decode and cheap to send.

#include <cstdint>
#include <string>

namespace zeropng {

inline uint32_t crc32(const std::string& bytes, size_t from) {
    uint32_t c = 0xffffffffu;
    for (size_t i = from; i < bytes.size(); ++i) {
        c ^= uint8_t(bytes[i]);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return c ^ 0xffffffffu;
}

inline void bigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xff);
}

inline void chunk(std::string& out, const char* type, const std::string& data) {
    bigEndian(out, uint32_t(data.size()));
    size_t start = out.size();
    out += type;
    out += data;
    bigEndian(out, crc32(out, start));
}

// Deflate's bits go least significant first; its Huffman codes most significant first.
class Bits {
  public:
    void code(uint32_t value, int length) {
        for (int i = length - 1; i >= 0; --i) bit((value >> i) & 1);
    }
    void bit(uint32_t b) {
        current_ |= uint8_t(b << used_);
        if (++used_ == 8) out += char(current_), current_ = 0, used_ = 0;
    }
    std::string finish() {
        if (used_) out += char(current_);
        return std::move(out);
    }
    std::string out;

  private:
    uint8_t current_ = 0;
    int used_ = 0;
};

// colourType 0: grey, 2: RGB, 6: RGBA (8 bits a channel).
inline std::string png(uint32_t width, uint32_t height, int colourType = 2) {
    const uint64_t channels = colourType == 0 ? 1 : colourType == 6 ? 4 : 3;
    const uint64_t total = uint64_t(height) * (1 + width * channels);  // each row: filter 0, pixels
    Bits bits;
    bits.bit(1), bits.bit(1), bits.bit(0);  // the last block, fixed codes
    auto literalZero = [&] { bits.code(0x30, 8); };
    literalZero();
    uint64_t left = total - 1;
    for (; left >= 258; left -= 258) {
        bits.code(0xc5, 8);  // length 258
        bits.code(0, 5);     // distance 1
    }
    for (; left > 0; --left) literalZero();
    bits.code(0, 7);  // end of block
    std::string idat = "\x78\x01" + bits.finish();
    bigEndian(idat, uint32_t((total % 65521) << 16 | 1));  // Adler-32 of zeros

    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    bigEndian(ihdr, width);
    bigEndian(ihdr, height);
    ihdr += char(8), ihdr += char(colourType), ihdr += std::string(3, '\0');
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", idat);
    chunk(out, "IEND", "");
    return out;
}

}  // namespace zeropng
