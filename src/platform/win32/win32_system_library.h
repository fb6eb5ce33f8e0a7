#pragma once
// Libraries of the system that are not among its known libraries, loaded
// at run time from the system folder alone. The loader looks for a
// program's imports in the program's own folder first, before any code of
// ours runs: a bcrypt.dll or winhttp.dll dropped beside a program in a
// downloads or temporary folder would run inside it, with its rights
// (which are an administrator's for ours). Only the system's known
// libraries, which the loader always takes from the system folder, are
// imported; every other library has one loader of its own built on this
// (win32_bcrypt.h, win32_winhttp.h), and the programs' imports are checked
// against that list whenever they are linked.

#include <windows.h>

#include <string>

#include "base/expected.h"

namespace brindle {

// Loads `name` (a file name such as "bcrypt.dll") from the system folder,
// never from the program's folder, the current folder or PATH. The library
// stays loaded for the life of the process.
Expected<HMODULE> load_system_library(const char* name);

// Fills a table of a library's functions, each looked up by its own name
// and typed as the slot it goes into: find(table.BCryptHashData,
// "BCryptHashData"). The first name the library lacks is the error.
class Win32LibraryFunctions {
public:
    Win32LibraryFunctions(HMODULE library, const char* library_name)
        : library_(library), library_name_(library_name) {}

    template <class Function>
    void find(Function*& slot, const char* name) {
        slot = reinterpret_cast<Function*>(look_up(name));
    }

    // Whether every function was found.
    Status status() const;

private:
    void* look_up(const char* name);

    HMODULE library_;
    const char* library_name_;
    std::string missing_;
};

}  // namespace brindle
