#pragma once
// The body layouts this build knows, as scanners for walking a package
// (engine/package_inspector.h). Each record kind adds its scanner here when
// it gets its reader.

#include "engine/package_inspector.h"

namespace brindle {

BodyScanners known_body_scanners();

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
Status scan_copy_record(BodyCursor& body);
Status scan_delete_record(BodyCursor& body);
// Step over an archive install record ("N3": each entry's header and its
// content) and an archive delete record ("N4": headers only), checking the
// archive path and entry name fields the way the actions read them.
Status scan_archive_install_record(BodyCursor& body);
Status scan_archive_delete_record(BodyCursor& body);
// Step over the fixed-size entries of a replace-string ("N5"), settings
// ("N6") and registry ("N7") record, checking their text fields the way the
// actions read them.
Status scan_replace_string_record(BodyCursor& body);
Status scan_settings_record(BodyCursor& body);
Status scan_registry_record(BodyCursor& body);

}  // namespace brindle
