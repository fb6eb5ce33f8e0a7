#pragma once
// TQXActionGTADeleteSA ("N4"): removes named entries from IMG archives.
//
// As an install step it removes entries a mod wants gone, first saving each
// entry's data into the uninstaller as an "N3" record (at its first touch
// in the run) so that an uninstall adds it back. In an uninstaller it
// carries out the "N4" records the install action wrote for entries it
// added. Names are compared exactly; of two entries with the same name the
// later one goes. Each entry is looked up in the archive it names itself.
//
// A removed entry's data stays in the archive as free space, unless it was
// the last data of the file: that space is given back. Manual mode
// changes nothing and writes no instructions. An archive that is missing
// during an installation has nothing to delete; during an uninstall, an
// archive that cannot be opened is a failure (the uninstaller is kept).

#include <cstdint>
#include <memory>

#include "actions/archive_record.h"
#include "actions/img_archive.h"
#include "engine/action.h"

namespace brindle {

class TQXActionGTADeleteSA final : public TQXAction {
public:
    static constexpr std::u16string_view kComponentId = u"N4";
    static constexpr uint32_t kRestoreLink = 3;
    static constexpr uint32_t kDeleteLink = 4;

    explicit TQXActionGTADeleteSA(FileSystem& files);

    Status InstallMod() override;
    void GetLinks() override;
    // Deletions need no manual instructions.
    bool WriteToReadme() override { return false; }
    std::u16string GetDiscriptionAction() override;

    const ArchiveEntryHeader& Data() const { return data_; }

private:
    Status DeleteEntryNow(std::unique_ptr<ImgArchive>& archive);
    Error Fail(const Error& cause);

    ArchiveEntryHeader data_;
};

}  // namespace brindle
