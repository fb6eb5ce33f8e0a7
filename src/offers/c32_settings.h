#pragma once
// C++ access to what the process-wide SDK behind c32_api.h read from
// brindle-offers.ini, for the program that binds the window to it.

#include <string>
#include <vector>

namespace brindle::offers {

// The SuppressedOffer1, 2, … texts; empty before c32ApiInit and after
// c32Finalize, and when no settings file is present.
std::vector<std::u16string> c32_suppressed_offers();

}  // namespace brindle::offers
