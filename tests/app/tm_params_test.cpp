/*
 * Table-driven test of TMParams::ReadParams. Each ParamsCase feeds an argument list and gives the
 * expected return value and the four fields the read must leave. In these cases, 100 comes only
 * with a non-empty game folder read from h- or hm-. Every other outcome gives 0, even when the
 * window, model name or model path were read. Each run builds a fresh TMParams and pre-fills
 * WindowName, so a value not cleared by ReadParams would show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tm_params.h"

namespace brindle {
namespace {

// One row of the table. name becomes the test's name and args is the command line in order. result
// is the expected return, and the four strings are the fields expected after reading; all four are
// compared even when empty.
struct ParamsCase {
    const char* name;
    std::vector<std::u16string> args;
    int result;
    std::u16string game, window, modelName, modelPath;
};

class TMParamsTable : public ::testing::TestWithParam<ParamsCase> {};

TEST_P(TMParamsTable, ReadsTheCommandLine) {
    const ParamsCase& c = GetParam();
    TMParams params;
    params.WindowName = u"left over";  // cleared before reading
    EXPECT_EQ(params.ReadParams(c.args), c.result);
    EXPECT_EQ(params.GameFolder, c.game);
    EXPECT_EQ(params.WindowName, c.window);
    EXPECT_EQ(params.ModelName, c.modelName);
    EXPECT_EQ(params.ModelPath, c.modelPath);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TMParamsTable,
    ::testing::Values(
        ParamsCase{"Empty", {}, 0, u"", u"", u"", u""},
        ParamsCase{"GameFirst", {u"h-", u"C:\\Games\\SA", u"w-", u"Util1"}, 100, u"C:\\Games\\SA", u"Util1", u"", u""},
        ParamsCase{"WindowFirst", {u"w-", u"Util1", u"h-", u"C:\\Games\\SA"}, 100, u"C:\\Games\\SA", u"Util1", u"",
                   u""},
        ParamsCase{"HmKey", {u"hm-", u"D:\\SA"}, 100, u"D:\\SA", u"", u"", u""},
        ParamsCase{"LastValueWins", {u"h-", u"A", u"h-", u"B", u"w-", u"1", u"w-", u"2"}, 100, u"B", u"2", u"", u""},
        ParamsCase{"KeysAreCaseSensitive", {u"H-", u"A", u"W-", u"x"}, 0, u"", u"", u"", u""},
        // The value is examined as a key on the next turn.
        ParamsCase{"ValueReadAsKey", {u"w-", u"h-", u"C:\\SA"}, 100, u"C:\\SA", u"h-", u"", u""},
        ParamsCase{"KeyWithoutValue", {u"w-", u"Util", u"h-"}, 0, u"", u"Util", u"", u""},
        ParamsCase{"ModelNameAlone", {u"mn-", u"infernus"}, 0, u"", u"", u"infernus", u""},
        ParamsCase{"ModelPathAlone", {u"gp-", u"models\\x"}, 0, u"", u"", u"", u"models\\x"},
        ParamsCase{"Everything", {u"h-", u"G", u"w-", u"W", u"mn-", u"N", u"gp-", u"P"}, 100, u"G", u"W", u"N", u"P"},
        ParamsCase{"EmptyFolderIsNoHandOff", {u"h-", u""}, 0, u"", u"", u"", u""}),
    [](const ::testing::TestParamInfo<ParamsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brindle
