// The argument quoting used to start the self-delete helper: whatever a
// path holds, the helper receives it as one unchanged argument.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows_command_line.h"

namespace brindle {
namespace {

// How a Windows program's runtime splits its command line (the rules of
// CommandLineToArgvW for arguments after the first).
std::vector<std::u16string> split(std::u16string_view line) {
    std::vector<std::u16string> arguments;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
        if (i == line.size()) break;
        std::u16string argument;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) {
            // Backslashes are counted first, because what they mean depends on whether a quote
            // follows them.
            size_t backslashes = 0;
            while (i < line.size() && line[i] == u'\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == u'"') {
                // Before a quote, each pair of backslashes gives one backslash, and an odd one
                // escapes the quote: three backslashes and a quote give one backslash and a
                // literal quote.
                argument.append(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    argument += u'"';
                } else {
                    // An even count leaves the quote unescaped; it switches quoted mode on or off
                    // and is itself dropped.
                    quoted = !quoted;
                }
                ++i;
            } else {
                // Backslashes that are not followed by a quote are kept as they are.
                argument.append(backslashes, u'\\');
                if (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) argument += line[i++];
            }
        }
        // An argument is pushed even when empty, so a quoted empty pair comes back as "".
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

TEST(WindowsCommandLine, EveryArgumentArrivesUnchanged) {
    const std::vector<std::u16string> arguments = {
        u"C:\\Games\\SA\\Tessaly\\uninstall.exe",
        u"C:\\Program Files\\Rockstar Games\\SA\\Tessaly\\my mod.exe",
        u"C:\\mods\\a & del /q C:\\*.*",
        u"C:\\odd\"quote\\x.exe",
        u"C:\\trailing backslash\\",
        u"C:\\two\\\\\"quoted",
        u"",
        u"\u041C\u043E\u0434 \u21161.exe",
        u"tab\there",
    };
    // A round trip through the builder and this splitter gives back every argument exactly.
    EXPECT_EQ(split(build_windows_command_line(arguments)), arguments);
}

TEST(WindowsCommandLine, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(quote_windows_argument(u"C:\\plain\\path.exe"), u"C:\\plain\\path.exe");
    EXPECT_EQ(quote_windows_argument(u"with blank"), u"\"with blank\"");
    // The trailing backslash is doubled, so that it does not escape the closing quote.
    EXPECT_EQ(quote_windows_argument(u"end\\ blank\\"), u"\"end\\ blank\\\\\"");
    EXPECT_EQ(quote_windows_argument(u"say \"hi\""), u"\"say \\\"hi\\\"\"");
    EXPECT_EQ(quote_windows_argument(u""), u"\"\"");
}

}  // namespace
}  // namespace brindle
