#pragma once
// Reading the data records of an inspected file for the report: the
// screenshots' heads (and whether each picture decodes), the X-tags and the
// model choices. The walk has already stepped over each entry, so its
// extent is known; the records' own decoders read it.

#include "base/expected.h"
#include "brindle-cli/inspect_report.h"
#include "engine/byte_source.h"

namespace brindle {

// Fills report.screenshots, report.tags and report.models from the header
// entries the walk stepped over whole. An entry the installer would refuse
// (a text that is no UTF-8) is a problem of the report; only a failing
// read is an error.
Status read_data_records(ByteSource& source, InspectReport& report);

// The bytes of a file region, for writing pictures out.
Expected<std::vector<uint8_t>> read_region(ByteSource& source, uint64_t offset, uint64_t size);

}  // namespace brindle
