/*
 * Builds the argument vector in a fixed order: the installer, the package if given, "h-" and the
 * game folder, "w-" and the window name, then the "mn-" and "gp-" pairs only when set. Without a
 * package or model this is {installer, "h-", game, "w-", window}.
 */
#include "installer_command.h"

namespace brindle::standin {

std::vector<std::u16string> installer_command(const StandinOptions& options) {
    std::vector<std::u16string> command{options.installer};
    if (options.package) command.push_back(*options.package);
    command.insert(command.end(), {u"h-", options.game_folder, u"w-", options.window_name});
    if (options.model_name) command.insert(command.end(), {u"mn-", *options.model_name});
    if (options.model_path) command.insert(command.end(), {u"gp-", *options.model_path});
    return command;
}

}  // namespace brindle::standin
