#pragma once
// The "V6" header entry: the models a mod can replace, on pages of
// pictures. Each picture carries an ini fragment naming the model per
// language and the sections the install actions read for it.
//
//   marker      uint32  216584 in an installer that offers a choice; 0 in
//                       the entry an installer writes into its uninstaller
//   page count  uint16
//   then per page:
//     kind            int16   1 = the page of all models, others a further page
//     picture count   uint32
//     caption length  uint32
//     caption         UTF-8 ini fragment: "[<page number>]" with one key
//                     per language code
//     then per picture:
//       model id     uint32  the model's number (X-tag 10's id for the default)
//       picture size uint32
//       text size    uint32
//       picture      picture size bytes: a PNG file
//       text         text size bytes: UTF-8 ini fragment, "[<model id>]"
//                    with the names, then "[N3]", "[N6]"... for the actions
//
// Texts become ini text for the whole program, so text that is no UTF-8
// is refused instead of being carried on as replacement characters.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/expected.h"

namespace brindle {

namespace model_choice {

inline constexpr char kLetter = 'V';
inline constexpr uint32_t kNumber = 6;

inline constexpr uint32_t kChoiceMarker = 216584;
inline constexpr uint32_t kUninstallerMarker = 0;
inline constexpr int16_t kAllModelsKind = 1;
// The model whose choice depends on an add-on file in the game folder.
inline constexpr uint32_t kAddOnModel = 43948;

// Marker and page count.
inline constexpr size_t kEntryHeadSize = 6;
// Kind, picture count and caption length.
inline constexpr size_t kPageHeadSize = 10;
// Model id, picture size and text size.
inline constexpr size_t kPictureHeadSize = 12;

// Whether `bytes` are valid UTF-8 (no overlong forms, no surrogates).
bool valid_utf8(std::span<const uint8_t> bytes);

}  // namespace model_choice

struct ModelPicture {
    uint32_t model_id = 0;
    std::vector<uint8_t> picture;  // PNG file bytes
    std::string text;              // UTF-8 ini fragment

    bool operator==(const ModelPicture&) const = default;
};

struct ModelPage {
    int16_t kind = model_choice::kAllModelsKind;
    std::string caption;  // UTF-8 ini fragment
    std::vector<ModelPicture> pictures;

    bool operator==(const ModelPage&) const = default;
};

struct ModelChoiceRecord {
    uint32_t marker = model_choice::kChoiceMarker;
    std::vector<ModelPage> pages;

    // The uninstaller's entry for one chosen model: marker 0, one page of
    // kind 1 with an empty caption, that one picture.
    static ModelChoiceRecord chosen(ModelPicture model);

    // Appends the entry body. More pages than a uint16 counts, a size
    // beyond its uint32 field, or a text that is no UTF-8 is refused and
    // nothing is appended.
    Status encode(ByteWriter& out) const;
    // Reads the entry body. Counts and sizes the bytes left cannot hold are
    // errors naming the field; the reader is left anywhere on failure. A
    // caption or fragment that is no UTF-8 is read as the description and
    // the X-tags are: each ill-formed sequence becomes U+FFFD, so what is
    // decoded is always valid UTF-8.
    static Expected<ModelChoiceRecord> decode(ByteReader& in);

    bool operator==(const ModelChoiceRecord&) const = default;
};

}  // namespace brindle
