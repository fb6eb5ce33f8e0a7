/*
 * Parses the words of the registry dump command, walks one registry key and every key below it
 * through the Registry interface, and prints the result as lines in the style of an exported
 * registry file. parse_registry_arguments turns the words after "registry" into a root, a key and
 * an optional game folder. run_registry picks the registry to read, calls dump_registry, which
 * recurses through dump_key, and maps failures to exit codes. Nothing in the registry is written.
 */
#include "brindle-cli/registry_command.h"

#include <array>
#include <cstdio>

#include "base/text.h"
#include "common/exit_codes.h"
#include "common/game_folder_services.h"
#include "common/native_program.h"
#include "common/program_folders.h"
#include "platform/native_file_system.h"
#include "platform/native_services.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// Pairs a root spelling a user may type with the root it selects; each root appears once in its
// long spelling and once in its short one.
struct RootName {
    std::u16string_view name;
    RegistryRoot root;
};

constexpr std::array kRootNames{
    RootName{u"HKEY_LOCAL_MACHINE", RegistryRoot::LocalMachine},
    RootName{u"HKLM", RegistryRoot::LocalMachine},
    RootName{u"HKEY_CURRENT_USER", RegistryRoot::CurrentUser},
    RootName{u"HKCU", RegistryRoot::CurrentUser},
};

// Wraps text in double quotes and puts a backslash before each quote and backslash inside, so a\b
// becomes "a\\b".
std::u16string quoted(std::u16string_view text) {
    std::u16string out = u"\"";
    for (const char16_t c : text) {
        if (c == u'"' || c == u'\\') out += u'\\';
        out += c;
    }
    return out + u"\"";
}

// Writes the low 4*digits bits of value as lowercase hex, filling from the right and shifting
// value four bits per digit; higher bits are dropped. For example 2 with 8 digits gives 00000002,
// and 0xAB with 2 digits gives ab.
std::u16string hex_digits(uint32_t value, int digits) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    std::u16string out(static_cast<size_t>(digits), u'0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = kHex[value & 0xF];
    return out;
}

std::u16string value_line(const RegistryEntry& entry) {
    // The unnamed default value is written as @, as exported registry files do.
    std::u16string line = entry.name.empty() ? u"@" : quoted(entry.name);
    line += u'=';
    switch (entry.value.type) {
        case RegistryType::String: return line + quoted(entry.value.text);
        case RegistryType::Dword: return line + u"dword:" + hex_digits(entry.value.number, 8);
        // Each byte becomes two hex digits joined by commas, so the bytes 0x00 and 0xAB give
        // hex:00,ab; an empty value gives a bare hex:.
        case RegistryType::Binary: {
            line += u"hex:";
            for (size_t i = 0; i < entry.value.bytes.size(); ++i) {
                if (i > 0) line += u',';
                line += hex_digits(entry.value.bytes[i], 2);
            }
            return line;
        }
    }
    // Reached only for a type none of the cases handle; the line then ends at = with no value.
    return line;
}

// Appends the block of key and then, depth first, the blocks of each subkey, so a parent is always
// listed before its children. A failure to read values or subkeys at any depth stops the walk and
// is passed up.
Status dump_key(Registry& registry, RegistryRoot root, const std::u16string& key, std::vector<std::u16string>& lines) {
    std::u16string header = u"[" + std::u16string(registry_root_name(root));
    if (!key.empty()) header += u"\\" + key;
    // A blank line separates each block from the one before; the first block has none.
    if (!lines.empty()) lines.emplace_back();
    lines.push_back(header + u"]");
    BRINDLE_TRY(const auto values, registry.values(root, key));
    for (const RegistryEntry& entry : values) lines.push_back(value_line(entry));
    BRINDLE_TRY(const auto subkeys, registry.subkeys(root, key));
    for (const std::u16string& subkey : subkeys) {
        // Below the root itself the subkey name alone is the path; deeper down it is joined to key
        // with a backslash.
        BRINDLE_CHECK(dump_key(registry, root, key.empty() ? subkey : key + u"\\" + subkey, lines));
    }
    return {};
}

}  // namespace

// Only dump is accepted as the command. Every word other than --game and its folder counts as a
// KEY; with no KEY, the defaults in RegistryArguments stay.
Expected<RegistryArguments> parse_registry_arguments(std::span<const std::u16string> args) {
    if (args.empty() || args[0] != u"dump") return make_error("registry needs a command: registry dump [KEY]");
    RegistryArguments parsed;
    std::vector<std::u16string> keys;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] != u"--game") {
            keys.push_back(args[i]);
            continue;
        }
        // --game as the last word, or followed by an empty word, is a usage error.
        if (i + 1 >= args.size() || args[i + 1].empty()) return make_error("--game needs a folder");
        parsed.game = args[++i];
    }
    if (keys.size() > 1) return make_error("registry dump takes at most one KEY");
    if (keys.empty()) return parsed;
    std::u16string key = keys[0];
    while (!key.empty() && key.back() == u'\\') key.pop_back();
    parsed.key = key;
    for (const RootName& root : kRootNames) {
        // A root prefix matches without regard to case and only when it is the whole key or is
        // followed by a backslash: hkcu\Software gives CurrentUser and Software, while HKCUX stays
        // a key below HKEY_LOCAL_MACHINE.
        if (!starts_with_ignore_case(key, root.name)) continue;
        if (key.size() != root.name.size() && key[root.name.size()] != u'\\') continue;
        parsed.root = root.root;
        // A bare root such as HKLM gives an empty key, which dump_key shows as the root alone.
        parsed.key = key.size() == root.name.size() ? std::u16string() : key.substr(root.name.size() + 1);
        break;
    }
    return parsed;
}

// The lines are returned only when the whole walk succeeds; on any failure the partial lines are
// dropped and the error is returned.
Expected<std::vector<std::u16string>> dump_registry(Registry& registry, RegistryRoot root, std::u16string_view key) {
    std::vector<std::u16string> lines;
    BRINDLE_CHECK(dump_key(registry, root, std::u16string(key), lines));
    return lines;
}

int run_registry(const RegistryArguments& args, Console& console) {
    std::unique_ptr<Registry> registry;
    // Without --game the program's own native registry is read. With it, the folder is made
    // absolute and game_folder_services picks the registry that folder's installations use, after
    // its note goes to standard error.
    if (args.game.empty()) {
        registry = make_native_registry();
    } else {
        // The registry the game folder's installations recorded into: a
        // Wine prefix's own for a game inside one.
        const std::unique_ptr<FileSystem> files = make_native_file_system();
        auto game = absolute_path(*files, args.game, kNativeSeparator);
        if (!game) {
            console.error(u"brindle-cli: the current folder cannot be read: " + utf8_to_utf16(game.error().message));
            return exit_code::kFailed;
        }
        GameFolderServices system = game_folder_services(*game);
        if (!system.note.empty()) console.error(system.note);
        registry = std::move(system.registry);
    }
    auto lines = dump_registry(*registry, args.root, args.key);
    if (!lines) {
        const Error& error = lines.error();
        console.error(u"brindle-cli: " + utf8_to_utf16(error.message));
        // A missing key or an invalid parameter is a usage error (exit 2); any other failure, such
        // as an unreadable database, gives exit 1.
        return error.code == win_error::kFileNotFound || error.code == win_error::kInvalidParameter ? exit_code::kUsage
                                                                                                   : exit_code::kFailed;
    }
    for (const std::u16string& line : *lines) console.line(line);
    return exit_code::kDone;
}

}  // namespace brindle
