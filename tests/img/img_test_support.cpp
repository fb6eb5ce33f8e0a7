/*
 * Builds, reads and encodes archives for the archive tests. content_of opens an archive for
 * reading and copies out every entry's whole-sector data in directory order. sorted and padded
 * turn expected data into the same shape, so two contents compare equal exactly when the same
 * names hold the same bytes. put_archive writes an archive built by the fixture. The two record
 * helpers share one encoder that writes an entry list as an engine_test::PackageRecord, with or
 * without each entry's bytes.
 */
#include "img/img_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/text.h"

namespace brindle::img_test {

Content content_of(FileSystem& files, std::u16string_view path) {
    Content content;
    auto archive = ImgArchive::OpenForReading(files, std::u16string(path));
    if (!archive) {
        ADD_FAILURE() << archive.error().message;
        return content;
    }
    for (size_t i = 0; i < (*archive)->Entries().size(); ++i) {
        const ImgEntry entry = (*archive)->Entries()[i];
        std::string data(static_cast<size_t>(entry.ByteSize()), '\0');
        auto file = (*archive)->SeekEntryData(i);
        EXPECT_TRUE(file);
        if (!file) continue;
        size_t filled = 0;
        // A read may return fewer bytes than asked, so this loops until the buffer is full. A
        // failed or zero-byte read ends it early; the EXPECT_EQ below then names the short entry,
        // and the entry is still added with a NUL tail.
        while (filled < data.size()) {
            auto n = (*file)->read(std::span(reinterpret_cast<uint8_t*>(data.data()) + filled, data.size() - filled));
            if (!n || *n == 0) break;
            filled += *n;
        }
        EXPECT_EQ(filled, data.size()) << entry.Name;
        content.emplace_back(entry.Name, std::move(data));
    }
    return content;
}

Content sorted(Content content) {
    std::sort(content.begin(), content.end());
    return content;
}

std::string padded(std::string data) {
    // sectors_for rounds the length up to whole sectors, so a partial last sector is filled with
    // NUL bytes, as the archive stores it.
    data.resize(static_cast<size_t>(img::sector_bytes(img::sectors_for(data.size()))), '\0');
    return data;
}

void put_archive(FileSystem& files, std::u16string_view path, const std::vector<ImgItem>& items, uint32_t spare) {
    engine_test::put_file(files, path, fixture::img_bytes(items, spare));
}

namespace {

engine_test::PackageRecord archive_record(uint32_t number, const std::vector<ArchiveFile>& files, bool content) {
    ByteWriter out;
    // The count comes first, then each entry's header, followed by exactly the header's size in
    // bytes when content is wanted. A delete record gives size 0 and writes no bytes.
    out.u32(static_cast<uint32_t>(files.size()));
    for (const ArchiveFile& file : files) {
        const ArchiveEntryHeader header{utf8_to_utf16(file.archive), utf8_to_utf16(file.name), u"",
                                        content ? static_cast<uint32_t>(file.data.size()) : 0};
        EXPECT_TRUE(encode_archive_entry_header(out, header));
        if (content) {
            out.bytes(std::span(reinterpret_cast<const uint8_t*>(file.data.data()), file.data.size()));
        }
    }
    return engine_test::PackageRecord{'N', number, out.take()};
}

}  // namespace

engine_test::PackageRecord archive_install_record(const std::vector<ArchiveFile>& files) {
    return archive_record(3, files, true);
}

engine_test::PackageRecord archive_delete_record(const std::vector<ArchiveFile>& entries) {
    return archive_record(4, entries, false);
}

}  // namespace brindle::img_test
