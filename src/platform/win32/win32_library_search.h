#pragma once
// Where a program looks for the libraries it loads by name. By default
// Windows looks in the program's own folder and the current folder before
// the system's: a program started from a downloads or temporary folder
// would load a library anyone dropped there, with its rights (which are
// an administrator's for ours). Called first thing in every program of
// ours, before anything loads a library. The libraries a program imports
// are looked for before any of its code runs: see win32_system_library.h.

namespace brindle {

// Libraries loaded by name come from the system folder only (the program's
// folder and the current folder are left out). False when the system
// cannot be told.
bool restrict_library_search();

}  // namespace brindle
