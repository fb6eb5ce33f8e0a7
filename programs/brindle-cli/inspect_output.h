#pragma once
// The two forms of `inspect`'s report: lines for a person, and JSON for
// scripts (field names are stable; offsets are file offsets in bytes,
// ranges are [offset, end)).

#include <string>

#include "brindle-cli/inspect_report.h"

namespace brindle {

std::u16string inspect_text(const InspectReport& report);
std::string inspect_json(const InspectReport& report);

}  // namespace brindle
