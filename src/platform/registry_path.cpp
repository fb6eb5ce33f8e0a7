/*
 * Checks registry key paths and value names against the Windows limits and builds key text for
 * messages. split_registry_path walks the path from one backslash to the next and checks each name
 * as it goes. Any bad name fails the whole call with the invalid-parameter code, and the message
 * quotes the full path. registry_key_text joins the root's name and the path for display only.
 */
#include "platform/registry_path.h"

#include "base/text.h"
#include "platform/win_error.h"

namespace brindle {

Expected<std::vector<std::u16string>> split_registry_path(std::u16string_view path) {
    std::vector<std::u16string> names;
    // An empty path is the root key itself: it has no names, and it is not an error.
    if (path.empty()) return names;
    size_t start = 0;
    while (true) {
        // For "a\b", find gives 1 and the name is "a". Then start is 2, find gives npos, and the
        // rest, "b", is the last name. For "a\", the second name is empty and the path is refused.
        const size_t end = path.find(u'\\', start);
        const std::u16string_view name = path.substr(start, end == std::u16string_view::npos ? path.npos : end - start);
        if (name.empty() || name.size() > kMaxRegistryKeyName || name.find(u'\0') != name.npos) {
            return make_error("invalid registry key path \"" + utf16_to_utf8(path) +
                                  "\": every name must hold 1 to 255 characters and no NUL",
                              win_error::kInvalidParameter);
        }
        names.emplace_back(name);
        // The last name has no separator after it, so npos ends the walk only after that name has
        // been checked and kept.
        if (end == std::u16string_view::npos) break;
        start = end + 1;
    }
    return names;
}

Status check_registry_value_name(std::u16string_view name) {
    // Unlike key names, an empty value name passes here, because only the length and NUL tests
    // apply.
    if (name.size() > kMaxRegistryValueName || name.find(u'\0') != name.npos) {
        return make_error("invalid registry value name \"" + utf16_to_utf8(name) + "\"", win_error::kInvalidParameter);
    }
    return {};
}

std::string registry_key_text(RegistryRoot root, std::u16string_view path) {
    std::string text = utf16_to_utf8(registry_root_name(root));
    // The separator is added only when there is a path, so a bare root reads as the root's name
    // alone.
    if (!path.empty()) text += "\\" + utf16_to_utf8(path);
    return text;
}

}  // namespace brindle
