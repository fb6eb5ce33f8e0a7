/*
 * Checks paths and names taken from a package before they are joined to a target folder.
 * confine_package_path splits a path at separators, drops empty and "." components, refuses any
 * component that component_fault rejects, and rebuilds the rest with backslashes.
 * check_package_name applies the same test to a single name. The resolve overloads join the
 * confined path to the base; the FileSystem one first checks each prefix on disk and refuses a
 * reparse point.
 */
#include "engine/package_path.h"

#include <array>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// Device names Windows opens in every folder, with any extension.
constexpr std::array<std::u16string_view, 8> kDeviceNames = {u"CON", u"PRN",    u"AUX",    u"NUL",
                                                             u"CONIN$", u"CONOUT$", u"CLOCK$", u"KEYBD$"};
// Followed by one digit 1-9 or a superscript one, two or three.
constexpr std::array<std::u16string_view, 2> kNumberedDevices = {u"COM", u"LPT"};

constexpr std::u16string_view kReservedCharacters = u"<>\"|?*";

// Every refusal carries the invalid-name code and the path as UTF-8 text.
Error refused(std::u16string_view path, std::string_view rule) {
    return make_error("path from the package refused: \"" + utf16_to_utf8(path) + "\": " + std::string(rule),
                      win_error::kInvalidName);
}

bool is_device_name(std::u16string_view component) {
    // The device is named by the part before the first dot, blanks at its
    // end ignored: "nul.txt" and "CON .log" are devices too.
    std::u16string_view stem = component.substr(0, component.find(u'.'));
    while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
    for (const auto device : kDeviceNames) {
        if (equals_ignore_case(stem, device)) return true;
    }
    // Only the numbered devices are left, and each is three letters and one digit: "com1.txt" has
    // stem "com1" and is a device, while "com0" is not.
    if (stem.size() != 4) return false;
    const char16_t digit = stem[3];
    const bool numbered = (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' ||
                          digit == u'\u00B3';
    if (!numbered) return false;
    for (const auto prefix : kNumberedDevices) {
        if (equals_ignore_case(stem.substr(0, 3), prefix)) return true;
    }
    return false;
}

// Checks one component that is neither empty nor ".".
std::string_view component_fault(std::u16string_view component) {
    // ".." is compared as a whole, so "..." passes here and is then refused for ending in a dot.
    if (component == u"..") return "\"..\" climbs out of the target folder";
    for (const char16_t c : component) {
        if (c == u':') return "':' names a drive or an alternate data stream";
        if (c < 0x20) return "control characters are not allowed in names";
        if (kReservedCharacters.find(c) != std::u16string_view::npos)
            return "the characters < > \" | ? * are not allowed in names";
    }
    // The component is never empty here, so back() is valid.
    if (component.back() == u'.' || component.back() == u' ')
        return "a name ending in a dot or a blank would be changed by Windows";
    if (is_device_name(component)) return "the name of a device";
    return {};
}

}  // namespace

// A leading separator is refused, "a//./b" becomes "a\b", and a drive path such as "C:x" is
// refused at its colon.
Expected<std::u16string> confine_package_path(std::u16string_view path) {
    if (!path.empty() && is_path_separator(path.front())) return refused(path, "an absolute path");
    std::u16string canonical;
    size_t start = 0;
    // The loop runs up to path.size() inclusive, so the last component is taken even with no
    // separator after it; a trailing separator yields an empty component, which is skipped.
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !is_path_separator(path[end])) ++end;
        const std::u16string_view component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == u".") continue;
        if (const std::string_view fault = component_fault(component); !fault.empty()) return refused(path, fault);
        if (!canonical.empty()) canonical += u'\\';
        canonical += component;
    }
    // Reached by paths made only of separators and dots, such as "./".
    if (canonical.empty()) return refused(path, "it names no file");
    return canonical;
}

// Separators are refused before anything else, so a name can never become a path with more than
// one component.
Status check_package_name(std::u16string_view name) {
    for (const char16_t c : name) {
        if (is_path_separator(c)) return refused(name, "a name may not contain a path separator");
    }
    if (name.empty() || name == u".") return refused(name, "it names no file");
    if (const std::string_view fault = component_fault(name); !fault.empty()) return refused(name, fault);
    return {};
}

Expected<std::u16string> resolve_package_path(std::u16string_view base, std::u16string_view path) {
    BRINDLE_TRY(const std::u16string confined, confine_package_path(path));
    return path_join(base, confined);
}

// Walks the confined path one component at a time from base and tests each prefix's attributes.
// The first prefix that does not exist yet ends the check with success, since nothing below it can
// be a link.
Status check_no_links_below(FileSystem& files, std::u16string_view base, std::u16string_view confined) {
    std::u16string at(path_without_trailing_separator(base));
    size_t start = 0;
    while (start < confined.size()) {
        size_t end = confined.find(u'\\', start);
        if (end == std::u16string_view::npos) end = confined.size();
        at = path_join(at, confined.substr(start, end - start));
        start = end + 1;
        auto attributes = files.attributes(at);
        if (!attributes) {
            const uint32_t code = attributes.error().code;
            if (code == win_error::kFileNotFound || code == win_error::kPathNotFound) return {};
            return attributes.error();
        }
        if ((*attributes & kReparsePointAttribute) != 0) {
            return refused(confined, "\"" + utf16_to_utf8(path_for_display(at)) +
                                         "\" is a link, which may lead out of the target folder");
        }
    }
    return {};
}

// Links are checked against the disk at the time of the call; the join then uses the same confined
// text that was checked.
Expected<std::u16string> resolve_package_path(FileSystem& files, std::u16string_view base, std::u16string_view path) {
    BRINDLE_TRY(const std::u16string confined, confine_package_path(path));
    BRINDLE_CHECK(check_no_links_below(files, base, confined));
    return path_join(base, confined);
}

}  // namespace brindle
