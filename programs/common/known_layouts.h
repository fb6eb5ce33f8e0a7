#pragma once
// The body layouts this build knows, as scanners for walking a package
// (engine/package_inspector.h). Each record kind adds its scanner here when
// it gets its reader.

#include "engine/package_inspector.h"

namespace brindle {

BodyScanners known_body_scanners();

// Steps over a "V1" mod description, checking its fixed text fields the way
// the installer reads them.
Status scan_mod_description(BodyCursor& body);

}  // namespace brindle
