#pragma once
// brindle-cli img: looks into an IMG archive without changing it.
//
//   img list ARCHIVE               every entry: index, offset, size, name
//   img extract ARCHIVE NAME [--out FILE]
//                                  one entry's data (whole sectors) to FILE
//                                  (default: NAME in the current folder)
//   img verify ARCHIVE             the directory checks the installer makes
//                                  before it edits an archive

#include <span>
#include <string>

#include "base/expected.h"
#include "common/console.h"

namespace brindle {

enum class ImgAction { List, Extract, Verify };

struct ImgArguments {
    ImgAction action = ImgAction::List;
    std::u16string archive;
    std::u16string name;  // extract
    std::u16string out;   // extract; empty: NAME in the current folder
};

// `args` follow the word "img". Errors are usage errors.
Expected<ImgArguments> parse_img_arguments(std::span<const std::u16string> args);

// Returns the exit code.
int run_img(const ImgArguments& args, Console& console);

}  // namespace brindle
