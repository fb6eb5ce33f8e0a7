// The JPEG frame header, found by walking the segments from the start of
// the picture, and the check of its Huffman tables.

#include <algorithm>

#include "presentation/picture_header.h"

namespace brindle::picture {

namespace {

// The frame header markers of the codings the pictures may use: baseline,
// extended and progressive Huffman coding.
bool read_coding(uint8_t marker) { return marker == 0xC0 || marker == 0xC1 || marker == 0xC2; }

// Every other frame header marker (lossless, hierarchical, arithmetic).
bool other_coding(uint8_t marker) {
    return marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

Expected<Header> read_jpeg_header(std::span<const uint8_t> bytes) {
    size_t at = 2;  // after the start-of-image marker
    while (true) {
        // Stray bytes before a marker are stepped over, as decoders do.
        while (at < bytes.size() && bytes[at] != 0xFF) ++at;
        while (at < bytes.size() && bytes[at] == 0xFF) ++at;  // fill bytes
        if (at >= bytes.size()) return make_error("the header is cut short");
        const uint8_t marker = bytes[at++];
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == 0x00) continue;  // no length
        if (marker == 0xD9) return make_error("the picture ends before its frame header");
        if (marker == 0xDA) return make_error("image data comes before the frame header");
        if (at + 2 > bytes.size()) return make_error("the header is cut short");
        const size_t length = (size_t{bytes[at]} << 8) | bytes[at + 1];
        if (length < 2) return make_error("a segment has a length below 2");
        if (other_coding(marker)) return make_error("the picture uses a coding other than Huffman coding");
        if (read_coding(marker)) {
            // Precision, height, width, components, 3 bytes a component.
            if (length < 8 || at + length > bytes.size()) return make_error("the frame header is cut short");
            const uint8_t* frame = &bytes[at + 2];
            if (frame[0] != 8) return make_error(std::to_string(frame[0]) + " bits a sample");
            const uint8_t components = frame[5];
            if (components != 1 && components != 3 && components != 4) {
                return make_error(std::to_string(components) + " colour components");
            }
            if (length < 8 + size_t{3} * components) return make_error("the frame header is cut short");
            Header header;
            header.kind = Kind::Jpeg;
            header.height = (uint32_t{frame[1]} << 8) | frame[2];
            header.width = (uint32_t{frame[3]} << 8) | frame[4];
            return header;
        }
        at += length;
    }
}

// Segments are walked from marker to marker; the entropy-coded data after a
// scan header is stepped over up to the next marker (0xFF followed by
// anything but 0x00 or a restart marker), since progressive pictures define
// further tables between their scans.
bool jpeg_tables_sound(std::span<const uint8_t> bytes) {
    size_t at = 2;  // after the start-of-image marker
    while (at + 1 < bytes.size()) {
        if (bytes[at] != 0xFF) {
            ++at;  // entropy-coded data
            continue;
        }
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;  // a stuffed byte, a restart marker, TEM: no length
            continue;
        }
        if (marker == 0xD9) return true;  // end of image
        if (at + 4 > bytes.size()) return true;  // cut short: the decoder refuses it
        const size_t length = (size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (length < 2) return false;
        const size_t end = std::min(bytes.size(), at + 2 + length);
        if (marker == 0xC4) {
            // Huffman tables: per table a class/id byte, 16 counts, symbols.
            size_t p = at + 4;
            while (p < end) {
                if (p + 17 > end) return false;
                size_t symbols = 0;
                for (size_t i = 1; i <= 16; ++i) symbols += bytes[p + i];
                if (symbols > 256) return false;
                p += 17 + symbols;
            }
        }
        at = end;
    }
    return true;
}

}  // namespace brindle::picture
