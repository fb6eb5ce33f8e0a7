#pragma once
// The partner-offer SDK's boundary: four functions with the standard
// Windows calling convention and the records they exchange. All record
// memory belongs to the SDK; a caller reads the records and writes only
// `TC32CheckBox::Checked`. Texts are zero-terminated UTF-16 arrays of 1024
// units (at most 1023 characters).
//
// The layouts are those of the 32-bit Windows program (4-byte pointers),
// packed to 4 bytes so that a 64-bit build keeps the same field order.

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define C32_CALL __stdcall
#else
#define C32_CALL
#endif

inline constexpr int kC32TextUnits = 1024;

extern "C" {

#pragma pack(push, 4)

struct TC32Url {
    char16_t Url[kC32TextUnits];   // an absolute address
    char16_t Soft[kC32TextUnits];  // the program the document belongs to
};

struct TC32Urls {
    uint32_t Count;
    TC32Url* Urls;
};

struct TC32CheckBox {
    char16_t Title[kC32TextUnits];  // the line's label
    uint32_t Checked;               // 0 = not chosen; 0 when handed out
};

struct TC32Slide {
    char16_t Name[kC32TextUnits];
    char16_t Description[kC32TextUnits];
    TC32Urls LicenseUrl;       // licence documents
    TC32Urls ConfidentialUrl;  // privacy documents
    uint32_t CheckBoxCount;
    TC32CheckBox* CheckBoxes;
};

struct TC32Slides {
    int32_t Count;
    TC32Slide* Slides;
};

#pragma pack(pop)

// status: the offer being processed (empty after the last one); progress:
// overall percentage 0..100 (it may end below 100); finish: 0 until one
// last call with 1. Called on SDK worker threads only. The result is
// ignored.
typedef uint32_t(C32_CALL* TC32InstallCallback)(const char16_t* status, uint32_t progress, uint32_t finish);

// Applies the place identifier; 1 when it was applied.
uint32_t C32_CALL c32ApiInit(const char16_t* place);
// Fetches the offers, blocking the calling thread; null when there are
// none, when no offer service is configured, or before c32ApiInit. The
// records stay valid until the next call (or c32Finalize).
TC32Slides* C32_CALL c32LoadSettingsSync();
// Returns at once; a worker thread applies the Checked marks, downloads and
// starts the chosen programs and reports through `callback`.
uint32_t C32_CALL c32InstallAsync(TC32Slides* slides, TC32InstallCallback callback);
// Cancels transfers in progress and releases the SDK; 1 (0 before
// c32ApiInit).
uint32_t C32_CALL c32Finalize();

}  // extern "C"

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(TC32Url) == 4096);
static_assert(sizeof(TC32Urls) == 8);
static_assert(sizeof(TC32CheckBox) == 2052);
static_assert(sizeof(TC32Slide) == 4120);
static_assert(sizeof(TC32Slides) == 8);
#endif
