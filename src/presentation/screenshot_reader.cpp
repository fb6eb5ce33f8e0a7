/*
 * Reads the screenshot entry from the manager's package into one buffer, laid out as the count
 * followed by each picture's head and bytes, and keeps that buffer as the action's data stream.
 * Only after the whole entry is read and stored are the known-format pictures decoded, as spans
 * into the stored buffer. Pictures that fail to decode become messages in problems_, and those
 * that decode go to pictures_ and then to the view. GetData and GetDataSize hand back the stored
 * entry unchanged.
 */
#include "presentation/screenshot_reader.h"

#include <array>
#include <string>

#include "base/bytes.h"
#include "base/memory_stream.h"
#include "engine/action_manager.h"
#include "engine/package_reader.h"
#include "platform/win_error.h"
#include "presentation/picture_decoder.h"

namespace brindle {

namespace {

// Where a known-format picture's bytes lie in the entry: offset is past its head, index counts
// every picture.
struct Placed {
    scrins::ScrinFormat format;
    uint32_t index;
    size_t offset;
    size_t size;
};

}  // namespace

TQXScrinsReader::TQXScrinsReader(FileSystem& files) : TQXAction(files, u"V2") { GetLinks(); }

Status TQXScrinsReader::ReadData() {
    TQXActionManager* manager = ActionManager();
    if (manager == nullptr) return make_error("V2 is not linked to a manager", win_error::kInvalidParameter);
    PackageReader& package = manager->PackageHandle();

    // A reload replaces what an earlier one kept.
    pictures_.clear();
    problems_.clear();
    count_ = 0;
    DataStream().clear();

    BRINDLE_TRY(const uint32_t count, package.ReadU32("picture count"));
    // Every picture needs at least a head, so a count the payload cannot hold is refused before
    // the loop allocates for it.
    BRINDLE_CHECK(package.CheckCount(count, scrins::kHeadSize, "pictures:"));

    // The entry starts with the count itself, so the stored buffer matches the package's layout.
    std::vector<uint8_t> entry(4);
    store_u32(entry.data(), count);
    std::vector<Placed> placed;
    std::array<uint8_t, scrins::kHeadSize> head{};
    for (uint32_t i = 0; i < count; ++i) {
        BRINDLE_CHECK(package.Read(head, "picture head"));
        const uint8_t format = head[0];
        const uint64_t size = load_u32(&head[1]);
        const std::string field = "picture " + std::to_string(i) + " size";
        BRINDLE_CHECK(package.CheckCount(size, 1, field));
        // Compared with what is left of the limit, never added to the size.
        if (size > kMaxEntryBytes - entry.size() - scrins::kHeadSize) {
            return package_damaged(field + " " + std::to_string(size) + " makes the screenshots larger than " +
                                   std::to_string(kMaxEntryBytes) + " bytes");
        }
        entry.insert(entry.end(), head.begin(), head.end());
        const size_t offset = entry.size();
        entry.resize(offset + static_cast<size_t>(size));
        BRINDLE_CHECK(package.Read(std::span<uint8_t>(entry).subspan(offset), "picture data"));
        // Pictures of other formats stay in the entry but are never decoded or shown.
        if (scrins::known_format(format)) {
            placed.push_back(Placed{static_cast<scrins::ScrinFormat>(format), i, offset, static_cast<size_t>(size)});
        }
    }
    count_ = count;
    // Spans are taken only after this move, so they point at the stream's bytes rather than at the
    // moved-from vector.
    DataStream() = MemoryStream(std::move(entry));

    const std::vector<uint8_t>& kept = DataStream().data();
    for (const Placed& p : placed) {
        const auto bytes = std::span<const uint8_t>(kept).subspan(p.offset, p.size);
        // A picture that does not decode is left out; its bytes were
        // stepped over by their size, so the pictures after it still come.
        if (auto decoded = decode_picture(bytes); !decoded) {
            problems_.push_back("screenshot " + std::to_string(p.index) + " is not shown: " +
                                decoded.error().message);
            continue;
        }
        pictures_.push_back(ScrinPicture{p.format, p.index, bytes});
    }
    // The view gets pictures only once all of them have been decoded, in entry order.
    if (view_ != nullptr) {
        for (const ScrinPicture& picture : pictures_) view_->ScrinLoad(picture.format, picture.bytes, picture.index);
    }
    return {};
}

uint64_t TQXScrinsReader::GetDataSize() { return DataStream().size(); }

Status TQXScrinsReader::GetData(std::vector<uint8_t>& buffer) {
    buffer = DataStream().data();
    return {};
}

}  // namespace brindle
