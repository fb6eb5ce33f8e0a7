/*
 * Builds the one console line of install progress: a bar of '#' and '.' with a percentage and
 * sizes, then the phrase and a path. progress_line fits these into `room` by narrowing the bar,
 * then dropping the sizes, then cutting the path with shorten_path; the phrase is never cut.
 * Widths are counted in UTF-16 units.
 */
#include "common/progress_line.h"

#include <algorithm>
#include <vector>

#include "base/path.h"
#include "common/size_text.h"

namespace brindle {

namespace {

// The bar part takes width + 7 columns before the sizes: brackets, a space and a four-column
// percentage.
constexpr int kWidestBar = 30;
constexpr int kNarrowestBar = 10;
constexpr char16_t kEllipsis = u'\u2026';
// Fewer columns than this would show too little of a file's name.
constexpr size_t kShortestPath = 16;

std::u16string number_text(uint64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string bar_part(const ProgressState& state, int width, bool sizes) {
    const int permille = std::clamp(state.permille, 0, 1000);
    // Filled cells round down: 537 permille in 30 columns gives 16 '#' and 14 '.', shown as "
    // 53%".
    const int filled = permille * width / 1000;
    std::u16string line = u"[";
    line.append(static_cast<size_t>(filled), u'#');
    line.append(static_cast<size_t>(width - filled), u'.');
    line += u"] ";
    const std::u16string percent = number_text(static_cast<uint64_t>(permille / 10));
    line.append(3 - std::min<size_t>(3, percent.size()), u' ');
    line += percent + u"%";
    if (sizes) line += u"  " + size_text(state.done) + u" / " + size_text(state.total);
    return line;
}

}  // namespace

std::u16string shorten_path(std::u16string_view path, size_t width) {
    if (path.size() <= width) return std::u16string(path);
    std::vector<std::u16string_view> names;
    char16_t separator = u'/';
    // The last separator seen rejoins the names; empty names are skipped.
    for (size_t start = 0; start <= path.size();) {
        size_t end = start;
        while (end < path.size() && !is_path_separator(path[end])) ++end;
        if (end < path.size()) separator = path[end];
        if (end > start) names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (names.size() >= 2) {
        // The first folder, the ellipsis and the most last names that fit.
        std::u16string tail;
        // At width 24, "Games/Tessaly/Data/Textures/stone.dds" keeps "/stone.dds" (5 + 2 + 10 =
        // 17) but not "/Textures/stone.dds" (26), giving "Games/…/stone.dds".
        for (size_t i = names.size() - 1; i >= 1; --i) {
            std::u16string longer = std::u16string(1, separator) + std::u16string(names[i]) + tail;
            if (names[0].size() + 2 + longer.size() > width) break;
            tail = std::move(longer);
        }
        if (!tail.empty()) return std::u16string(names[0]) + separator + kEllipsis + tail;
        std::u16string last = std::u16string(1, kEllipsis) + separator + std::u16string(names.back());
        if (last.size() <= width) return last;
    }
    const std::u16string_view name = names.empty() ? path : names.back();
    if (width == 0) return {};
    // Last resort: "averyveryverylongname.dds" at width 10 becomes "…gname.dds".
    return std::u16string(1, kEllipsis) + std::u16string(name.substr(name.size() - std::min(name.size(), width - 1)));
}

std::u16string progress_line(const ProgressState& state, size_t room) {
    const size_t status = state.phrase.size() + state.path.size();
    if (status == 0) return bar_part(state, kWidestBar, true);
    const size_t gap = 2;
    const auto fits = [&](int bar, bool sizes) { return bar_part(state, bar, sizes).size() + gap + status <= room; };
    // The bar gives up columns first, down to its narrowest, then the sizes.
    int bar = kWidestBar;
    while (bar > kNarrowestBar && !fits(bar, true)) --bar;
    // The sizes also stay if the line would fit with the path cut to 16; dropping them does not
    // widen the bar again.
    const bool sizes = fits(bar, true) || bar_part(state, bar, true).size() + gap + state.phrase.size() +
                                                  std::min<size_t>(state.path.size(), kShortestPath) <= room;
    std::u16string line = bar_part(state, bar, sizes) + u"  " + std::u16string(state.phrase);
    // Example: a 17-column bar, two spaces and an 8-letter phrase leave 13 of 40 columns, yet a
    // long path is cut to 16, giving 43.
    const size_t left = line.size() < room ? room - line.size() : 0;
    // The phrase stays whole; the path is shortened to what is left, but
    // to no less than a few letters of its name.
    line += shorten_path(state.path, std::max<size_t>(left, std::min<size_t>(state.path.size(), kShortestPath)));
    return line;
}

}  // namespace brindle
