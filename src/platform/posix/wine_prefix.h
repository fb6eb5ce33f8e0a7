#pragma once
// Wine prefixes: the folder that holds a Windows system for Wine, with the
// "C:" drive in drive_c and the machine's registry in system.reg. A game
// installed under Wine lives inside one, and so do its documents folder,
// its registry and the environment of its running processes.

#include <optional>
#include <string>
#include <string_view>

namespace brindle {

// The prefix `folder` lies in: walking up from the folder, the first one
// holding both a `drive_c` folder and a `system.reg` file. The path as
// written is walked first, then its resolved form (a game folder reached
// through dosdevices/c: or another link). Empty when there is none.
std::optional<std::string> find_wine_prefix(std::string_view folder);

// The documents folder of the prefix's Windows user: drive_c/users/<user>/
// Documents, or "My Documents" in prefixes made by older Wine, where <user>
// is `user` (Wine names the Windows user after the Unix one). A prefix
// without that user but with exactly one other (besides "Public"), as
// prefixes made under another name have, uses that one. Either folder may
// be a link to the Unix user's own folder. When neither exists yet, the
// Documents path is answered: the step that writes into it creates it.
std::string wine_documents_folder(std::string_view prefix, std::string_view user);

// The Unix user name Wine gives the Windows user of this process: the
// account's name, else $USER; empty when neither is known.
std::string wine_user_name();

// Whether `path` is `folder` or lies below it (both absolute, compared as
// written: no links are resolved).
bool path_is_inside(std::string_view path, std::string_view folder);

}  // namespace brindle
