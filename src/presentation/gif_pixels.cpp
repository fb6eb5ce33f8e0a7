// GIF pictures through the system's giflib: the first frame only, read
// row by row (giflib's whole-file reader would hold every frame), put on
// the picture's canvas.

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "presentation/picture_pixels.h"

namespace brindle::picture {

namespace {

struct Source {
    const uint8_t* data;
    size_t size;
    size_t at;
};

int on_read(GifFileType* gif, GifByteType* out, int count) {
    auto* source = static_cast<Source*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(count), source->size - source->at);
    std::memcpy(out, source->data + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

struct Closer {
    void operator()(GifFileType* gif) const {
        int error = 0;
        (void)DGifCloseFile(gif, &error);
    }
};

Error failure(int code) {
    const char* reason = GifErrorString(code);
    return decode_failure(Kind::Gif, reason != nullptr ? reason : "unknown error");
}

// The file order of an interlaced frame's rows: every 8th from 0, every
// 8th from 4, every 4th from 2, every 2nd from 1.
std::vector<uint32_t> row_order(uint32_t height, bool interlaced) {
    std::vector<uint32_t> order;
    order.reserve(height);
    if (!interlaced) {
        for (uint32_t y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    constexpr uint32_t kStart[] = {0, 4, 2, 1};
    constexpr uint32_t kStep[] = {8, 8, 4, 2};
    for (size_t pass = 0; pass < 4; ++pass) {
        for (uint32_t y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
    }
    return order;
}

// Reads the frame's rows into `frame` (R, G, B, A). A picture that ends
// early, or whose image data ends early, keeps the rows it has, as other
// viewers show them; data that is no image data fails.
Status read_frame(GifFileType* gif, const GifLayout& layout, std::vector<uint8_t>& frame) {
    const ColorMapObject* colours = gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
    if (colours == nullptr) return decode_failure(Kind::Gif, "the first frame has no colour table");
    // Indices past the table, and the transparent one, draw nothing.
    std::array<std::array<uint8_t, 4>, 256> palette{};
    const int count = std::min(colours->ColorCount, 256);
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = colours->Colors[i];
        palette[static_cast<size_t>(i)] = {c.Red, c.Green, c.Blue, 0xFF};
    }
    if (layout.transparent >= 0) palette[static_cast<size_t>(layout.transparent)][3] = 0;

    std::vector<GifPixelType> line(layout.width);
    for (const uint32_t y : row_order(layout.height, layout.interlaced)) {
        if (DGifGetLine(gif, line.data(), static_cast<int>(layout.width)) == GIF_ERROR) {
            if (gif->Error == D_GIF_ERR_READ_FAILED || gif->Error == D_GIF_ERR_EOF_TOO_SOON) break;
            return failure(gif->Error);
        }
        uint8_t* to = &frame[size_t{y} * layout.width * 4];
        for (const GifPixelType index : line) {
            std::memcpy(to, palette[index].data(), 4);
            to += 4;
        }
    }
    return {};
}

}  // namespace

Expected<std::vector<uint8_t>> decode_gif(const Header& header, std::span<const uint8_t> bytes) {
    Source source{bytes.data(), bytes.size(), 0};
    int error = 0;
    std::unique_ptr<GifFileType, Closer> gif(DGifOpen(&source, on_read, &error));
    if (gif == nullptr) return failure(error);
    if (static_cast<uint32_t>(gif->SWidth) != header.width || static_cast<uint32_t>(gif->SHeight) != header.height) {
        return size_changed();
    }
    const GifLayout& layout = header.gif;
    while (true) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return failure(gif->Error);
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return failure(gif->Error);
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return failure(gif->Error);
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return decode_failure(Kind::Gif, "the picture holds no image");
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return failure(gif->Error);
        const GifImageDesc& frame_desc = gif->Image;
        if (static_cast<uint32_t>(frame_desc.Left) != layout.left || static_cast<uint32_t>(frame_desc.Top) != layout.top ||
            static_cast<uint32_t>(frame_desc.Width) != layout.width ||
            static_cast<uint32_t>(frame_desc.Height) != layout.height) {
            return size_changed();
        }
        std::vector<uint8_t> frame(size_t{layout.width} * layout.height * 4, 0);
        if (!frame.empty()) BRINDLE_CHECK(read_frame(gif.get(), layout, frame));
        return compose_gif_canvas(header, frame);
    }
}

}  // namespace brindle::picture
