// Decoding package pictures: the decoder the installer uses (the system's
// libjpeg-turbo and libpng behind our header checks) next to stb_image,
// the decoder it used before, on the same 800 x 600 screenshots.
//
//   picture_bench --benchmark_min_time=0.2
//
// Three JPEG screenshots (quality 85, colour halved across and down, as
// cameras and games write them) and one PNG are made in memory: a sky
// gradient, a textured ground, a few hard-edged shapes and fine noise, so
// the files are as large as real screenshots (about 60 to 130 KB as JPEG).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "presentation/picture_decoder.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace brindle {
namespace {

// Every generated screenshot has this size. The RGB buffer is 800 × 600 × 3 = 1,440,000 bytes, and
// both encoders write these dimensions into the file header.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Mixes the coordinates and the seed in unsigned 32-bit arithmetic, which wraps, by multiplying
// and folding the high bits down with xor-shifts. The same inputs always give the same output, so
// each screenshot can be rebuilt exactly from its seed.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth noise: the hash on a coarse grid, blended between grid points.
double smooth(int x, int y, int cell, uint32_t seed) {
    // (gx, gy) is the grid corner above and to the left of the pixel, and (fx, fy) is the pixel's
    // position inside that cell, in [0, 1). For example, x = 100 with cell = 64 gives gx = 1 and
    // fx = 36 / 64 = 0.5625. The four corners are each a byte scaled to [0, 1], so the blended
    // result also stays in [0, 1].
    const int gx = x / cell;
    const int gy = y / cell;
    const double fx = static_cast<double>(x % cell) / cell;
    const double fy = static_cast<double>(y % cell) / cell;
    auto at = [&](int cx, int cy) {
        return (hash(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy), seed) & 0xFF) / 255.0;
    };
    const double top = at(gx, gy) * (1 - fx) + at(gx + 1, gy) * fx;
    const double bottom = at(gx, gy + 1) * (1 - fx) + at(gx + 1, gy + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// Saturates to 0..255 before converting, because converting an out-of-range double to uint8_t is
// undefined. In-range fractions are truncated, so 254.9 becomes 254.
uint8_t clamp(double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

std::vector<uint8_t> screenshot_rgb(uint32_t seed) {
    std::vector<uint8_t> rgb(size_t{kWidth} * kHeight * 3);
    // seed % 5 picks a horizon of 220, 240, 260, 280 or 300 rows. Seeds 1 to 4 give 240, 260, 280
    // and 300.
    const int horizon = 220 + static_cast<int>(seed % 5) * 20;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            double r, g, b;
            if (y < horizon) {
                // t runs from 0 at the top to just under 1 at the horizon, so the sky shades from
                // blue towards a paler tone. The cloud term adds up to 60 to each channel.
                const double t = static_cast<double>(y) / horizon;
                const double cloud = smooth(x, y, 64, seed) * 60;
                r = 90 + 80 * t + cloud;
                g = 140 + 60 * t + cloud;
                b = 230 - 20 * t + cloud * 0.5;
            } else {
                // Two noise scales, 24- and 6-pixel cells, give coarse patches plus fine detail.
                // Their sum reaches at most 130.
                const double texture = smooth(x, y, 24, seed + 1) * 90 + smooth(x, y, 6, seed + 2) * 40;
                r = 70 + texture;
                g = 90 + texture * 0.8;
                b = 40 + texture * 0.4;
            }
            // Buildings: hard-edged blocks with lit windows.
            for (int i = 0; i < 6; ++i) {
                // Building i starts at column 0..699, is 40..129 pixels wide, rises 40..189 rows
                // above the horizon and reaches 60 rows below it. The loop tests all six buildings
                // for every pixel, so a later building overwrites an earlier one where they
                // overlap.
                const int left = static_cast<int>(hash(static_cast<uint32_t>(i), 1, seed) % 700);
                const int width = 40 + static_cast<int>(hash(static_cast<uint32_t>(i), 2, seed) % 90);
                const int top = horizon - 40 - static_cast<int>(hash(static_cast<uint32_t>(i), 3, seed) % 150);
                if (x >= left && x < left + width && y >= top && y < horizon + 60) {
                    // A window takes 6 of every 12 columns and 8 of every 16 rows inside the
                    // block, which gives the hard edges that JPEG compresses poorly.
                    const bool window = (x - left) % 12 < 6 && (y - top) % 16 < 8;
                    r = window ? 230 : 110 + i * 10;
                    g = window ? 210 : 100 + i * 8;
                    b = window ? 120 : 95 + i * 6;
                }
            }
            // hash % 13 gives 0..12, so the grain is −6..+6 and is added equally to all three
            // channels. This fine noise is what pushes the file sizes up to those of real
            // screenshots.
            const double grain = static_cast<double>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed + 9) % 13) - 6;
            // Pixels are stored row by row, 3 bytes each, with the offset computed in size_t.
            uint8_t* p = &rgb[(size_t{static_cast<size_t>(y)} * kWidth + static_cast<size_t>(x)) * 3];
            p[0] = clamp(r + grain);
            p[1] = clamp(g + grain);
            p[2] = clamp(b + grain);
        }
    }
    return rgb;
}

std::vector<uint8_t> encode_jpeg(const std::vector<uint8_t>& rgb) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer itself and sets out and size. Both are final only
    // after jpeg_finish_compress, so the bytes are copied and freed after that call.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // jpeg_set_defaults sets up YCbCr with colour sampled at half resolution across and down. TRUE
    // restricts the quantization tables to baseline values.
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, so each pass writes exactly one row. The
    // const_cast is needed because JSAMPROW is a non-const pointer, although input rows are only
    // read.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t{info.next_scanline} * kWidth * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    jpeg_destroy_compress(&info);
    return bytes;
}

// This is the libpng write callback. The io pointer is the output vector registered by
// png_set_write_fn, and each block libpng produces is appended to it.
void append(png_structp png, png_bytep data, size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

std::vector<uint8_t> encode_png(const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each row is kWidth × 3 bytes, matching the 8-bit RGB header set above.
    for (int y = 0; y < kHeight; ++y) png_write_row(png, &rgb[size_t{static_cast<size_t>(y)} * kWidth * 3]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The function-local static builds the three JPEGs (seeds 1 to 3) once, on the first call, which
// comes before any timed loop. Later benchmarks reuse the same bytes.
const std::vector<std::vector<uint8_t>>& jpeg_screenshots() {
    static const std::vector<std::vector<uint8_t>> shots = [] {
        std::vector<std::vector<uint8_t>> made;
        for (uint32_t seed = 1; seed <= 3; ++seed) made.push_back(encode_jpeg(screenshot_rgb(seed)));
        return made;
    }();
    return shots;
}

const std::vector<uint8_t>& png_screenshot() {
    // Seed 4 gives the PNG its own picture, different from the JPEGs.
    static const std::vector<uint8_t> shot = encode_png(screenshot_rgb(4));
    return shot;
}

void report_sizes(benchmark::State& state, const std::vector<std::vector<uint8_t>>& shots) {
    size_t bytes = 0;
    for (const auto& shot : shots) bytes += shot.size();
    // The counter is the mean file size in kB of 1,000 bytes. Files of 60,000, 90,000 and 130,000
    // bytes give 93.33. Each iteration counts as one picture.
    state.counters["file_kB"] = static_cast<double>(bytes) / static_cast<double>(shots.size()) / 1000.0;
    state.SetItemsProcessed(state.iterations());
}

// Time per picture, the three screenshots in turn.
void BM_JpegScreenshot_Ours(benchmark::State& state) {
    const auto& shots = jpeg_screenshots();
    size_t i = 0;
    for (auto _ : state) {
        // i++ % 3 cycles 0, 1, 2, so the three screenshots are decoded in turn.
        auto decoded = decode_picture(shots[i++ % shots.size()]);
        if (!decoded) state.SkipWithError(decoded.error().message.c_str());
        benchmark::DoNotOptimize(decoded);
    }
    report_sizes(state, shots);
}

void BM_JpegScreenshot_StbImage(benchmark::State& state) {
    const auto& shots = jpeg_screenshots();
    size_t i = 0;
    for (auto _ : state) {
        const auto& shot = shots[i++ % shots.size()];
        int width = 0, height = 0, components = 0;
        // Asking for 4 channels makes stb_image return RGBA whatever the file holds; components
        // receives the file's own channel count.
        stbi_uc* pixels = stbi_load_from_memory(shot.data(), static_cast<int>(shot.size()), &width, &height, &components, 4);
        if (pixels == nullptr) state.SkipWithError("stb_image refused the picture");
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    report_sizes(state, shots);
}

void BM_PngScreenshot_Ours(benchmark::State& state) {
    const auto& shot = png_screenshot();
    for (auto _ : state) {
        auto decoded = decode_picture(shot);
        if (!decoded) state.SkipWithError(decoded.error().message.c_str());
        benchmark::DoNotOptimize(decoded);
    }
    // {shot} builds a one-element vector holding a copy of the PNG. This happens once, after the
    // timed loop.
    report_sizes(state, {shot});
}

// The part of BM_PngScreenshot_Ours spent before the decoder: the header
// and the bound on the image data, which inflates it once.
void BM_PngScreenshot_OurChecks(benchmark::State& state) {
    const auto& shot = png_screenshot();
    for (auto _ : state) {
        auto info = picture_info(shot);
        if (!info) state.SkipWithError(info.error().message.c_str());
        benchmark::DoNotOptimize(info);
    }
    report_sizes(state, {shot});
}

void BM_PngScreenshot_StbImage(benchmark::State& state) {
    const auto& shot = png_screenshot();
    for (auto _ : state) {
        int width = 0, height = 0, components = 0;
        stbi_uc* pixels = stbi_load_from_memory(shot.data(), static_cast<int>(shot.size()), &width, &height, &components, 4);
        if (pixels == nullptr) state.SkipWithError("stb_image refused the picture");
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    report_sizes(state, {shot});
}

// The unit only changes how times are printed; the measurement itself is unchanged.
BENCHMARK(BM_JpegScreenshot_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegScreenshot_StbImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngScreenshot_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngScreenshot_OurChecks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngScreenshot_StbImage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brindle

// BENCHMARK_MAIN supplies main, which parses flags such as --benchmark_min_time and runs every
// registered benchmark.
BENCHMARK_MAIN();
