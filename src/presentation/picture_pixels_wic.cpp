// The decoders of the Windows build: the Windows Imaging Component, which
// Windows Update keeps up to date (Wine has its own). Every format goes
// through it: the picture's first frame, converted to 32-bit BGRA and
// turned into R, G, B, A here.

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>

#include "presentation/picture_pixels.h"

namespace brindle::picture {

namespace {

// Releases a COM interface when it goes out of scope.
template <class T>
struct ComPtr {
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (p != nullptr) p->Release();
    }
    T* operator->() const { return p; }
    T* p = nullptr;
};

// COM on this thread for as long as the decoding takes: a thread that has
// it already keeps it as it is.
class ComScope {
public:
    ComScope() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    // RPC_E_CHANGED_MODE: the thread has COM in the other kind of
    // apartment, which serves the imaging component as well.
    bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

Error failure(Kind kind, const char* what, HRESULT result) {
    char reason[96];
    std::snprintf(reason, sizeof reason, "%s, error 0x%08lX", what, static_cast<unsigned long>(result));
    return decode_failure(kind, reason);
}

const GUID& container_of(Kind kind) {
    switch (kind) {
        case Kind::Png: return GUID_ContainerFormatPng;
        case Kind::Jpeg: return GUID_ContainerFormatJpeg;
        case Kind::Gif: return GUID_ContainerFormatGif;
        case Kind::Bitmap: break;
        case Kind::Other: break;
    }
    return GUID_ContainerFormatBmp;
}

// The first frame, width x height pixels, R, G, B, A.
Expected<std::vector<uint8_t>> read_frame(Kind kind, std::span<const uint8_t> bytes, uint32_t width, uint32_t height) {
    ComScope com;
    if (!com.usable()) return decode_failure(kind, "COM is not available on this thread");
    ComPtr<IWICImagingFactory> factory;
    HRESULT result = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IWICImagingFactory, reinterpret_cast<void**>(&factory.p));
    if (FAILED(result)) return failure(kind, "the imaging component is not available", result);
    // A stream over the bytes as they are, not a copy.
    ComPtr<IWICStream> stream;
    result = factory->CreateStream(&stream.p);
    if (SUCCEEDED(result)) {
        result = stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    }
    if (FAILED(result)) return failure(kind, "no stream over the picture", result);
    ComPtr<IWICBitmapDecoder> decoder;
    result = factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder.p);
    if (FAILED(result)) return failure(kind, "no decoder takes it", result);
    // The decoder is chosen by the content; it must be the one for the
    // format whose header was checked.
    GUID container{};
    result = decoder->GetContainerFormat(&container);
    if (FAILED(result) || !IsEqualGUID(container, container_of(kind))) {
        return decode_failure(kind, "the imaging component reads it as another format");
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    result = decoder->GetFrame(0, &frame.p);
    if (FAILED(result)) return failure(kind, "no first frame", result);
    UINT frame_width = 0;
    UINT frame_height = 0;
    result = frame->GetSize(&frame_width, &frame_height);
    if (FAILED(result)) return failure(kind, "no size", result);
    if (frame_width != width || frame_height != height) return size_changed();
    ComPtr<IWICFormatConverter> converter;
    result = factory->CreateFormatConverter(&converter.p);
    if (SUCCEEDED(result)) {
        result = converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom);
    }
    if (FAILED(result)) return failure(kind, "no conversion to 32-bit colour", result);
    const size_t stride = size_t{width} * 4;
    std::vector<uint8_t> pixels(stride * height);
    if (!pixels.empty()) {
        result = converter->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(pixels.size()),
                                       pixels.data());
        if (FAILED(result)) return failure(kind, "the pixels cannot be read", result);
    }
    for (size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

}  // namespace

// A PNG's image data is not inflated beforehand here (Windows has no
// inflater of its own to offer): the imaging component decodes into the
// frame's buffer, whose size was checked.
Status check_image_data(const Header&, std::span<const uint8_t>) { return {}; }

Expected<std::vector<uint8_t>> decode_pixels(const Header& header, std::span<const uint8_t> bytes) {
    if (header.kind != Kind::Gif) return read_frame(header.kind, bytes, header.width, header.height);
    // A GIF's first frame may cover part of the picture.
    const GifLayout& layout = header.gif;
    std::vector<uint8_t> frame;
    if (layout.width != 0 && layout.height != 0) {
        BRINDLE_TRY(frame, read_frame(Kind::Gif, bytes, layout.width, layout.height));
    }
    return compose_gif_canvas(header, frame);
}

}  // namespace brindle::picture
