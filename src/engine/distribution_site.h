#pragma once
// The distribution site this build serves: its domain names the internet
// shortcut beside the readme of manual mode, its home page is the
// shortcut's target, the phrase tables name its pages (the readme's
// heading and links, the archive tools and the skin selector), and the
// model chooser names an add-on and its page on the site. One place for them, so a build for another site changes only
// this header (or the definitions below, given on the compiler's command
// line).

#include <string_view>

#ifndef BRINDLE_SITE_DOMAIN
#define BRINDLE_SITE_DOMAIN "brindle.invalid"
#endif
// Scheme and host, without a closing slash: the site's pages are this
// followed by their paths.
#ifndef BRINDLE_SITE_ADDRESS
#define BRINDLE_SITE_ADDRESS "https://" BRINDLE_SITE_DOMAIN
#endif
#ifndef BRINDLE_SITE_HOME_PAGE
#define BRINDLE_SITE_HOME_PAGE BRINDLE_SITE_ADDRESS "/"
#endif
#ifndef BRINDLE_SITE_ADDON_NAME
#define BRINDLE_SITE_ADDON_NAME "Skin pack"
#endif
#ifndef BRINDLE_SITE_ADDON_PAGE
#define BRINDLE_SITE_ADDON_PAGE BRINDLE_SITE_ADDRESS "/addons/skin-pack"
#endif

namespace brindle::distribution_site {

inline constexpr std::u16string_view kDomain = u"" BRINDLE_SITE_DOMAIN;
inline constexpr std::u16string_view kAddress = u"" BRINDLE_SITE_ADDRESS;
inline constexpr std::u16string_view kHomePage = u"" BRINDLE_SITE_HOME_PAGE;
// The add-on model 43948 needs ("cleo\skin.img" in the game folder).
inline constexpr std::u16string_view kAddOnName = u"" BRINDLE_SITE_ADDON_NAME;
inline constexpr std::u16string_view kAddOnPage = u"" BRINDLE_SITE_ADDON_PAGE;

}  // namespace brindle::distribution_site
