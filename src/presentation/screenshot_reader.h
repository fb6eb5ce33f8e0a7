#pragma once
// TQXScrinsReader, the "V2" data record: reads the screenshots, keeps each
// picture of a known format that decodes (its format and bytes) and hands
// it to a ScreenshotView. Pictures of other formats are stepped over but kept in
// the entry, which goes unchanged into the uninstaller, so the
// uninstaller shows the same screenshots.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/expected.h"
#include "engine/action.h"
#include "presentation/screenshot_record.h"
#include "presentation/screenshot_view.h"

namespace brindle {

struct ScrinPicture {
    scrins::ScrinFormat format = scrins::ScrinFormat::Jpeg;
    uint32_t index = 0;  // place in the entry, skipped pictures counted
    std::span<const uint8_t> bytes;  // inside the kept entry
};

class TQXScrinsReader : public TQXAction {
public:
    // The kept entry, and so every picture together, stays below this.
    static constexpr uint64_t kMaxEntryBytes = uint64_t{256} << 20;

    explicit TQXScrinsReader(FileSystem& files);

    // The view the pictures go to (null: none).
    void SetView(ScreenshotView* view) { view_ = view; }

    uint32_t Count() const { return count_; }
    // The pictures of known formats of the last read that decode, in entry
    // order.
    const std::vector<ScrinPicture>& Pictures() const { return pictures_; }
    // One message per picture of a known format that does not decode (or
    // claims a size beyond the decoder's limits); those are not shown.
    const std::vector<std::string>& Problems() const { return problems_; }

    // Reads the entry from the manager's package. A count or a size the
    // payload cannot hold, or an entry beyond kMaxEntryBytes, is refused
    // before anything is allocated for it.
    Status ReadData() override;
    // The entry as read.
    Status GetData(std::vector<uint8_t>& buffer) override;
    uint64_t GetDataSize() override;

private:
    ScreenshotView* view_ = nullptr;
    uint32_t count_ = 0;
    std::vector<ScrinPicture> pictures_;
    std::vector<std::string> problems_;
};

}  // namespace brindle
