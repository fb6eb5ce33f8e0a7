#include <gtest/gtest.h>

#include "base/terminal_text.h"
#include "base/text.h"

using namespace std::literals;

namespace brindle {
namespace {

TEST(TerminalText, ControlsAndEscapeSequencesAreStrippedTextIsKept) {
    const struct {
        std::u16string_view text;
        std::u16string_view shown;
    } cases[] = {
        {u"Plain mod name", u"Plain mod name"},
        {u"Ёлка \"mod\" — v1.2\tby ☺", u"Ёлка \"mod\" — v1.2\tby ☺"},
        {u"one\ntwo\n", u"one\ntwo\n"},
        {u"windows\r\nlines\r\n", u"windows\nlines\n"},
        {u"hidden\rshown", u"hiddenshown"},
        {u"bell\a back\b form\f vt\v nul\0x"sv, u"bell back form vt nulx"},
        {u"del\x7F", u"del"},
        // CSI: colours, cursor movement, clearing the screen.
        {u"\x1B[31mred\x1B[0m", u"red"},
        {u"\x1B[2J\x1B[Hcleared", u"cleared"},
        {u"up\x1B[1A\x1B[2Kover", u"upover"},
        {u"\x1B[?1049hscreen", u"screen"},
        {u"\x1B[38;2;255;0;0mtrue colour", u"true colour"},
        // OSC: the window title, the clipboard, links; ended by BEL or ST.
        {u"\x1B]0;owned\aname", u"name"},
        {u"\x1B]52;c;ZXZpbA==\x1B\\clip", u"clip"},
        {u"\x1B]8;;https://x.example\x1B\\link\x1B]8;;\x1B\\", u"link"},
        // Unterminated: the string ends at the line's end, the rest stays.
        {u"a\x1B]0;title\nnext line", u"a\nnext line"},
        {u"DCS \x1BPq#0;2;0;0;0\x1B\\done", u"DCS done"},
        // Two- and three-character sequences, a lone ESC at the end.
        {u"\x1B" u"7saved\x1B" u"8", u"saved"},
        {u"\x1B(0charset", u"charset"},
        {u"\x1B#8align", u"align"},
        {u"end\x1B", u"end"},
        // C1 controls, also as introducers of sequences.
        {u"\u009B31mcsi", u"csi"},
        {u"\u009D0;title\u009Cosc", u"osc"},
        {u"next\u0085line", u"nextline"},
        {u"\u0080\u0084\u0099edges", u"edges"},
        {u"\u009F" u"apc\u009Capc", u"apc"},
        // A broken sequence ends where a character cannot belong to it.
        {u"\x1B[12\nline", u"\nline"},
        // Just past the removed ranges.
        {u"\u00A0nbsp \u00FF", u"\u00A0nbsp \u00FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strip_terminal_controls(c.text), c.shown) << utf16_to_utf8(c.shown);
    }
}

}  // namespace
}  // namespace brindle
