#pragma once
// C++ access to the offer settings of the process-wide SDK behind
// c32_api.h, for the program that binds the window to it: the service
// built into the program, narrowed by brindle-offers.ini beside it (read
// once per process).

#include <string>
#include <vector>

namespace brindle::offers {

// The SuppressedOffer1, 2, … texts; none when no settings file is present
// or it was refused.
std::vector<std::u16string> c32_suppressed_offers();

// Why the settings file was ignored or turned offers off, for the log;
// empty when there was nothing to say.
std::string c32_settings_note();

}  // namespace brindle::offers
