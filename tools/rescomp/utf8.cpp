/*
 * Converts between UTF-8 bytes and code points. DecodeUtf8 rejects any bad sequence as a whole
 * instead of substituting characters. EncodeUtf8 does no checking and expects code points such as
 * DecodeUtf8 produces.
 */
#include "tools/rescomp/utf8.h"

namespace rescomp {

std::optional<std::u32string> DecodeUtf8(std::string_view bytes) {
    std::u32string out;
    // Every code point takes at least one byte, so the input size bounds the output.
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
            minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        // The lead byte needs `extra` further bytes. With 5 bytes, i = 3 and extra = 2, only 2
        // bytes remain from i, so the sequence is cut short.
        if (bytes.size() - i <= std::size_t(extra)) return std::nullopt;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        // Rejects overlong forms, such as C0 80 decoding to 0, which is below 0x80. Also rejects
        // values above U+10FFFF and UTF-16 surrogate values.
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        out.push_back(c);
        // The index advances past the lead byte and every continuation byte it used.
        i += std::size_t(extra) + 1;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            // Four bytes carry 21 bits. For example, U+1F600 becomes F0 9F 98 80.
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace rescomp
