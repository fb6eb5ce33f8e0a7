#pragma once
// The registry of systems without one: a SQLite database file shared by
// every installer of the user. Keys form a tree of rows; each name is
// stored as written and, for look-ups, in its upper-case form made by our
// own case mapping (base/text.h), so names compare as Windows compares them
// for every script, not only ASCII. Values keep their type (string, DWORD,
// binary).
//
// Every change runs in its own IMMEDIATE transaction; `exclusive` makes a
// sequence of calls one transaction, which is also its machine-wide lock.
// A busy database is waited for (up to a minute) rather than failed.
//
// The file is opened at the first call, so a program that never touches
// the registry never creates it; it is made with mode 0600 (an existing
// one of ours is narrowed to that), and missing folders with mode 0700. A
// file that is not a database, or one that fails SQLite's full integrity
// check, is reported as damaged (1009) and left as it is. The file is
// treated as outside input: the connection is defensive and does not
// trust its schema (triggers and views cannot use functions or virtual
// tables with side effects).

#include <memory>
#include <string>

#include "base/expected.h"
#include "platform/registry.h"

namespace brindle {

// The database named by BRINDLE_REGISTRY, else
// $XDG_DATA_HOME/brindle/registry.sqlite (an absolute XDG_DATA_HOME), else
// $HOME/.local/share/brindle/registry.sqlite. Without an absolute HOME
// either, an error that says so (50, as for a program without a registry;
// not 2 or 3, which callers read as a missing key), never a file in the
// current folder.
Expected<std::string> default_registry_database();

// A registry kept in the database file at `path` (created with its folders
// when missing).
std::unique_ptr<Registry> make_sqlite_registry(std::string path);

// make_native_registry() is the database at default_registry_database();
// its own folder "brindle" is made private (0700) when an earlier version
// left it open. Without a place for the database every call fails with
// the reason.

}  // namespace brindle
