#include "app/tm_params.h"

namespace brindle {

int TMParams::ReadParams(std::span<const std::u16string> args) {
    *this = TMParams{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::u16string& key = args[i];
        std::u16string* field = nullptr;
        if (key == u"h-" || key == u"hm-") {
            field = &GameFolder;
        } else if (key == u"w-") {
            field = &WindowName;
        } else if (key == u"mn-") {
            field = &ModelName;
        } else if (key == u"gp-") {
            field = &ModelPath;
        }
        // A key as the last argument has no value and sets nothing. The
        // value is not skipped: it is looked at as a key on the next turn.
        if (!field || i + 1 >= args.size()) continue;
        *field = args[i + 1];
    }
    // An empty value names no folder.
    return GameFolder.empty() ? 0 : kHandOff;
}

}  // namespace brindle
