#pragma once
// Shared by the archive tests: archives built in code, their logical
// content, and install records for the archive actions.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "actions/archive_record.h"
#include "actions/img_archive.h"
#include "brindle-fixture/game_fixture.h"
#include "engine/engine_test_support.h"

namespace brindle::img_test {

using fixture::ImgItem;

// What the game sees: every entry's name and its data (whole sectors), in
// directory order.
using Content = std::vector<std::pair<std::string, std::string>>;
Content content_of(FileSystem& files, std::u16string_view path);
// The same, sorted by name: equal when the same names hold the same bytes.
Content sorted(Content content);
// The entry's data padded to whole sectors, as an archive holds it.
std::string padded(std::string data);

void put_archive(FileSystem& files, std::u16string_view path, const std::vector<ImgItem>& items, uint32_t spare = 0);

struct ArchiveFile {
    std::string archive;  // relative to the game folder, UTF-8
    std::string name;
    std::string data;
};
engine_test::PackageRecord archive_install_record(const std::vector<ArchiveFile>& files);
// Entries (archive and name) for "N4".
engine_test::PackageRecord archive_delete_record(const std::vector<ArchiveFile>& entries);

}  // namespace brindle::img_test
