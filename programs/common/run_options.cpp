/*
 * Parses one command-line argument at a time against the options a command accepts, and stores
 * what it recognises in RunOptions. Flags only set a boolean. Valued options go through matches,
 * which reports whether the value came after "=" or must be taken from the next argument, in which
 * case the caller's index moves forward. The language value is checked against three codes and
 * stored upper-cased.
 */
#include "common/run_options.h"

#include <optional>

#include "base/text.h"

namespace brindle {

namespace {

// "--name" alone or "--name=value": the value when it is given after "=".
std::optional<std::u16string_view> matches(std::u16string_view arg, std::u16string_view name, bool& inline_value) {
    // An exact match means any value is the next argument, so the empty view returned here is only
    // a placeholder that the caller replaces.
    if (arg == name) {
        inline_value = false;
        return std::u16string_view();
    }
    // The character right after the name must be '=', so "--gamex" is no match for "--game".
    // "--game=" yields an empty value, which the caller refuses.
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == u'=') {
        inline_value = true;
        return arg.substr(name.size() + 1);
    }
    return std::nullopt;
}

}  // namespace

// args[i] must exist. On true, i ends on the last argument consumed (the value, when it was given
// separately).
Expected<bool> take_run_option(std::span<const std::u16string> args, size_t& i, unsigned accepted,
                               RunOptions& options) {
    const std::u16string_view arg = args[i];
    if ((accepted & kSilentOption) != 0 && arg == u"--silent") {
        options.silent = true;
        return true;
    }
    if ((accepted & kForceOption) != 0 && arg == u"--force") {
        options.force = true;
        return true;
    }
    if ((accepted & kNoRegisterOption) != 0 && arg == u"--no-register") {
        options.no_register = true;
        return true;
    }

    struct Valued {
        unsigned flag;
        std::u16string_view name;
        std::u16string* target;
    };
    // The language goes into a local first so it can be checked before it reaches options; the
    // pointer comparison below tells this entry apart.
    std::u16string language;
    const Valued valued[] = {
        {kGameOption, u"--game", &options.game},
        {kDocumentsOption, u"--documents", &options.documents},
        {kUninstallerOption, u"--uninstaller", &options.uninstaller},
        {kLanguageOption, u"--lang", &language},
    };
    for (const Valued& option : valued) {
        // An option the command does not accept is never matched, so "--lang" there returns false
        // rather than an error.
        if ((accepted & option.flag) == 0) continue;
        bool inline_value = false;
        const auto found = matches(arg, option.name, inline_value);
        if (!found) continue;
        std::u16string value(*found);
        if (!inline_value) {
            // A valued option given as the last argument is an error, not an unknown option.
            if (i + 1 >= args.size()) return make_error(utf16_to_utf8(option.name) + " needs a value");
            value = args[++i];
        }
        if (value.empty()) return make_error(utf16_to_utf8(option.name) + " needs a value");
        if (option.target != &language) {
            *option.target = std::move(value);
            return true;
        }
        // The check ignores case: "de" is stored as "DE", while the error repeats the value as
        // typed.
        const std::u16string code = to_upper(value);
        if (code != u"EN" && code != u"RU" && code != u"DE") {
            return make_error("--lang takes en, ru or de, not '" + utf16_to_utf8(value) + "'");
        }
        options.language = code;
        return true;
    }
    // On false, both i and options are left unchanged.
    return false;
}

}  // namespace brindle
