#pragma once
// `inspect --screenshots DIR`: the package's screenshots and model pictures
// written out as files. The names are made here from numbers only, so
// nothing from the package decides where a file goes:
//
//   screenshot-<index>.<jpg|bmp|gif|png>          by the format byte
//   model-<page>-<picture>-<model number>.png
//
// Pictures of unknown format bytes are not written. Existing files of
// these names are replaced.

#include <string>
#include <vector>

#include "base/expected.h"
#include "brindle-cli/inspect_report.h"
#include "platform/file_system.h"

namespace brindle {

// Creates `folder` when missing and returns the paths written.
Expected<std::vector<std::u16string>> write_inspected_pictures(FileSystem& files, const InspectReport& report,
                                                               std::u16string_view folder);

}  // namespace brindle
