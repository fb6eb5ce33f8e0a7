#pragma once
// The hand-off parameters the mod manager passes on the command line. Keys
// are matched exactly (case matters); each key takes the next argument as
// its value, that value is itself examined as a key on the next turn, and a
// key given twice keeps its last value.
//
//   "h-" / "hm-"  GameFolder: the game folder; its presence means hand-off
//   "w-"          WindowName: the name of the mod manager's utility window
//   "mn-"         ModelName:  a model setting for the archive install action
//   "gp-"         ModelPath:  a path setting for the same action

#include <span>
#include <string>

namespace brindle {

struct TMParams {
    // What ReadParams returns when a game folder was given.
    static constexpr int kHandOff = 100;

    std::u16string GameFolder;
    std::u16string WindowName;
    std::u16string ModelName;
    std::u16string ModelPath;

    // Clears every field, then reads `args` (the arguments after the
    // program's name). kHandOff when a game folder was given, else 0.
    int ReadParams(std::span<const std::u16string> args);
};

}  // namespace brindle
