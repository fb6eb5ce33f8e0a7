#pragma once
// The body layouts this build knows, as scanners for walking a package
// (engine/package_inspector.h). Each record kind adds its scanner here when
// it gets its reader.

#include <string>
#include <vector>

#include "engine/package_inspector.h"

namespace brindle {

// What a record does to a path below its target folder.
enum class TargetUse { Writes, Deletes, Edits };

// One path an install record touches: below the game folder, or below the
// environment folder `folder` names ("DOCUMENTS") when it is not empty.
// Archive records name the archive in `path` and the entry in `entry`.
struct RecordTarget {
    PackageEntryId record;
    TargetUse use = TargetUse::Writes;
    std::u16string folder;
    std::u16string path;  // as the installer confines it ('\' between names)
    std::u16string entry;
};
using RecordTargets = std::vector<RecordTarget>;

// The scanners also check every path an install record names the way the
// installer confines it (engine/package_path.h): a path it would refuse
// ("..\x", "C:\x") is a damaged package. With `targets`, the paths are
// collected there as the walk passes them.
BodyScanners known_body_scanners(RecordTargets* targets = nullptr);

// Steps over a "V1" mod description, checking its fixed text fields the way
// the installer reads them.
Status scan_mod_description(BodyCursor& body);
// Step over the screenshots ("V2": each picture's head and bytes, whatever
// its format) and the X-tags ("V3": each tag's head and value).
Status scan_screenshots(BodyCursor& body);
Status scan_xtags(BodyCursor& body);
// Steps over the model choices ("V6": each page's head and caption, each
// picture's head, picture and text).
Status scan_model_choices(BodyCursor& body);
// Step over a copy record ("N1": each entry's header and its content) and a
// delete record ("N2": fixed-size entries), checking every entry's name
// fields the way the actions read them.
Status scan_copy_record(BodyCursor& body, RecordTargets* targets = nullptr);
Status scan_delete_record(BodyCursor& body, RecordTargets* targets = nullptr);
// Step over an archive install record ("N3": each entry's header and its
// content) and an archive delete record ("N4": headers only), checking the
// archive path and entry name fields the way the actions read them.
Status scan_archive_install_record(BodyCursor& body, RecordTargets* targets = nullptr);
Status scan_archive_delete_record(BodyCursor& body, RecordTargets* targets = nullptr);
// Step over the fixed-size entries of a replace-string ("N5"), settings
// ("N6") and registry ("N7") record, checking their text fields the way the
// actions read them.
Status scan_replace_string_record(BodyCursor& body, RecordTargets* targets = nullptr);
Status scan_settings_record(BodyCursor& body, RecordTargets* targets = nullptr);
Status scan_registry_record(BodyCursor& body);

}  // namespace brindle
