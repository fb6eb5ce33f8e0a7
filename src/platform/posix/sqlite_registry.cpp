/*
 * A Windows-style registry of keys and typed values kept in one SQLite file. Keys form a tree in
 * registry_keys: each row names its parent's row, and the two roots are rows 1 and 2. Key and
 * value names keep their spelling but are matched through an upper-cased "folded" copy, which
 * makes lookups case-insensitive. Every public call runs inside Transaction. Transaction opens the
 * database on first use, which first makes private folders and a private file, then turns on
 * defensive mode, runs an integrity check and creates the schema. Calls made inside exclusive join
 * its single write transaction.
 */
#include "platform/posix/sqlite_registry.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "base/text.h"
#include "platform/native_services.h"
#include "platform/posix/posix_errno.h"
#include "platform/registry_path.h"
#include "platform/win_error.h"

namespace brindle {

namespace {

// Long enough for another installer to finish its registry work.
constexpr int kBusyTimeoutMs = 60000;
// CreateSchema compares this with the file's user_version and refuses a file with a higher one.
constexpr int kSchemaVersion = 1;

// Root keys are rows 1 and 2; every other key names its parent's row.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS registry_keys("
    " id INTEGER PRIMARY KEY,"
    " parent INTEGER,"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS registry_keys_by_name ON registry_keys(parent, folded)",
    "CREATE TABLE IF NOT EXISTS registry_values("
    " key INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " folded TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB,"
    " PRIMARY KEY(key, folded))",
    "INSERT OR IGNORE INTO registry_keys(id, parent, name, folded) VALUES"
    " (1, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),"
    " (2, NULL, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER')",
    "PRAGMA user_version = 1",
};

// Lookups go through the folded column. The unique index on (parent, folded) makes two keys that
// differ only in case impossible under one parent.
constexpr const char* kFindKey = "SELECT id FROM registry_keys WHERE parent = ?1 AND folded = ?2";
constexpr const char* kAddKey = "INSERT INTO registry_keys(parent, name, folded) VALUES(?1, ?2, ?3)";
constexpr const char* kListKeys = "SELECT name FROM registry_keys WHERE parent = ?1";
// The recursive query collects the key and every descendant. Values are deleted before keys
// because this query walks registry_keys; once the keys were gone, the values below them could no
// longer be found.
constexpr const char* kDeleteValuesBelow =
    "WITH RECURSIVE doomed(id) AS (SELECT ?1 UNION ALL"
    " SELECT k.id FROM registry_keys k JOIN doomed d ON k.parent = d.id)"
    " DELETE FROM registry_values WHERE key IN doomed";
constexpr const char* kDeleteKeysBelow =
    "WITH RECURSIVE doomed(id) AS (SELECT ?1 UNION ALL"
    " SELECT k.id FROM registry_keys k JOIN doomed d ON k.parent = d.id)"
    " DELETE FROM registry_keys WHERE id IN doomed";
constexpr const char* kListValues = "SELECT name, type, data FROM registry_values WHERE key = ?1";
constexpr const char* kReadValue = "SELECT name, type, data FROM registry_values WHERE key = ?1 AND folded = ?2";
// On a conflict only the type and data change, so the stored name keeps its first spelling.
// Writing "path" over "Path" leaves the name "Path".
constexpr const char* kWriteValue =
    "INSERT INTO registry_values(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data";
constexpr const char* kDeleteValue = "DELETE FROM registry_values WHERE key = ?1 AND folded = ?2";

// Deleters for unique_ptr, so a database or statement is released on every return path.
struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Extended result codes are on (see Open), and the primary code sits in the low byte, so `& 0xff`
// maps every extended corruption code to its primary one.
bool damaged(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }

// Maps SQLite primary codes to the Windows-style codes callers see; anything unlisted becomes
// kGenFailure.
uint32_t code_of(int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL: return win_error::kDiskFull;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return win_error::kLockViolation;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_CANTOPEN: return win_error::kAccessDenied;
        case SQLITE_NOMEM: return win_error::kNotEnoughMemory;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return registry_error::kDamaged;
        default: return win_error::kGenFailure;
    }
}

// Any root other than LocalMachine maps to row 2.
int64_t root_row(RegistryRoot root) { return root == RegistryRoot::LocalMachine ? 1 : 2; }

// Upper-cases in UTF-16 and then converts to UTF-8, so "Software" and "SOFTWARE" both fold to
// "SOFTWARE".
std::string folded(std::u16string_view name) { return utf16_to_utf8(to_upper(name)); }

// Case-insensitive order, matching how names are compared in the database.
void sort_by_name(std::vector<std::u16string>& names) {
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return compare_ignore_case(a, b) < 0; });
}

// Makes the folders of `file` that are missing, private to the user (the
// registry tells which mods a user installed where); with `own_folder`,
// the file's own folder, which holds nothing else, is made private as well
// when an earlier version left it open.
Status make_folders(const std::filesystem::path& file, bool own_folder) {
    // Walks the folder path one component at a time and creates each component with mode 0700,
    // where the umask also applies. Folders that already exist are left alone. Only the database's
    // own folder is narrowed afterwards, and only when it is a real folder owned by us: 0755
    // becomes 0700.
    const std::filesystem::path folder = file.parent_path();
    std::filesystem::path at;
    for (const auto& part : folder) {
        at /= part;
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) {
            const int err = errno;
            return make_error("cannot create the folder '" + at.string() + "' of the registry database: " +
                                  std::strerror(err),
                              win_error_from_errno(err));
        }
    }
    struct stat info {};
    if (own_folder && !folder.empty() && ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::getuid() && (info.st_mode & 077) != 0) {
        (void)::chmod(folder.c_str(), info.st_mode & 0700);
    }
    return {};
}

// Creates the database file with mode 0600 (SQLite would make it 0644),
// and narrows an existing file of ours to that. SQLite gives its journal
// the database's mode. A file that cannot be opened here is left to
// SQLite, which reports why.
void make_private_file(const std::string& path) {
    // Without O_EXCL, an existing file is opened, not replaced. `st_mode & 0600` also drops the
    // file-type bits, so 0100644 becomes 0600 for fchmod.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) != 0)
        (void)::fchmod(fd, info.st_mode & 0600);
    ::close(fd);
}

// Holds either a database path or a refusal. The connection is opened lazily, and `inTransaction_`
// lets nested calls join the transaction already running.
class SqliteRegistry final : public Registry {
public:
    // `own_folder` says whether the file's folder may be narrowed to the user (see make_folders).
    SqliteRegistry(std::string path, bool own_folder) : path_(std::move(path)), ownFolder_(own_folder) {}
    // A registry without a place for its database: every call fails so.
    explicit SqliteRegistry(Error refusal) : refusal_(std::move(refusal)) {}

    Expected<bool> key_exists(RegistryRoot root, std::u16string_view path) override;
    Status create_key(RegistryRoot root, std::u16string_view path) override;
    Status delete_key(RegistryRoot root, std::u16string_view path) override;
    Expected<std::vector<std::u16string>> subkeys(RegistryRoot root, std::u16string_view path) override;
    Expected<std::vector<RegistryEntry>> values(RegistryRoot root, std::u16string_view path) override;
    Expected<RegistryValue> read_value(RegistryRoot root, std::u16string_view path, std::u16string_view name) override;
    Status write_value(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                       const RegistryValue& value) override;
    Status delete_value(RegistryRoot root, std::u16string_view path, std::u16string_view name) override;
    Status exclusive(std::u16string_view lock, const std::function<Status()>& work) override;

private:
    // Builds the error for a failed SQLite call, adding what was being done.
    Error Fail(int rc, std::string_view doing) const;
    Status Open();
    Status CreateSchema();
    Expected<Statement> Prepare(const char* sql);
    Status Exec(const char* sql, std::string_view doing);
    // Steps a statement that returns no rows.
    Status Run(Statement& statement, std::string_view doing);
    // Runs `work` in a transaction of its own unless one is open already;
    // a failure undoes its changes.
    Status Transaction(bool write, const std::function<Status()>& work);
    // The row of the key at `path`; nullopt when missing (never when
    // `create` is set).
    Expected<std::optional<int64_t>> FindKey(RegistryRoot root, std::u16string_view path, bool create);
    // Like FindKey without creating, but a missing key is the error kFileNotFound.
    Expected<int64_t> ExistingKey(RegistryRoot root, std::u16string_view path);
    // Converts the current row of a name, type, data query into an entry.
    Expected<RegistryEntry> EntryOf(sqlite3_stmt* row) const;

    // `path_` is empty when `refusal_` is set.
    std::string path_;
    bool ownFolder_ = false;
    std::optional<Error> refusal_;
    std::unique_ptr<sqlite3, DatabaseCloser> db_;
    // True only while Transaction has a BEGIN open on `db_`.
    bool inTransaction_ = false;
};

// Uses the connection's own message when one is open, which is more specific than the generic text
// for the code. Damage gets its own code and the advice to move the file aside.
Error SqliteRegistry::Fail(int rc, std::string_view doing) const {
    const std::string reason = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(rc);
    if (damaged(rc)) {
        return make_error("the registry database '" + path_ + "' is damaged (" + reason + ", while " +
                              std::string(doing) + "); move it aside to start an empty one",
                          registry_error::kDamaged);
    }
    return make_error("registry database '" + path_ + "': " + reason + " (while " + std::string(doing) + ")",
                      code_of(rc));
}

// Returns at once once open. Every failure after sqlite3_open_v2 resets `db_`, so the next call
// tries the whole sequence again instead of using a half-configured connection.
Status SqliteRegistry::Open() {
    if (db_) return {};
    if (refusal_) return *refusal_;
    BRINDLE_CHECK(make_folders(path_, ownFolder_));
    make_private_file(path_);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The handle is taken even when opening failed, since sqlite3_open_v2 can hand one back on
    // error and it must still be closed.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        Error error = Fail(rc, "opening it");
        db_.reset();
        return error;
    }
    // Busy waits of up to a minute let another process's transaction finish before a lock error is
    // reported.
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // The file is outside input: anyone who could write it (or a copy
    // restored from elsewhere) may have put triggers or views in it. In
    // defensive mode SQL cannot corrupt the file (no writable schema, no
    // writes to the shadow tables of virtual tables), and with an
    // untrusted schema its triggers and views cannot reach functions or
    // virtual tables with side effects.
    int defensive = 0;
    // Checks both the call's result and the value reported back, so a build that does not keep the
    // setting is refused.
    if (const int set = sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive);
        set != SQLITE_OK || defensive != 1) {
        Error error = Fail(set != SQLITE_OK ? set : SQLITE_ERROR, "making it defensive");
        db_.reset();
        return error;
    }
    if (Status untrusted = Exec("PRAGMA trusted_schema = OFF", "distrusting its schema"); !untrusted) {
        db_.reset();
        return untrusted;
    }
    if (Status ready = CreateSchema(); !ready) {
        db_.reset();
        return ready;
    }
    return {};
}

// The integrity check runs before the transaction, so a damaged file is refused before anything is
// written. The nested Transaction's Open returns at once because `db_` is already set.
Status SqliteRegistry::CreateSchema() {
    // The full integrity check (every page, and every index against its
    // table) costs about half a millisecond for a registry of 100 KB and
    // 60 ms for one of 10 MB; a damaged file is refused before anything is
    // written into it.
    BRINDLE_TRY(Statement check, Prepare("PRAGMA integrity_check"));
    int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return Fail(rc, "checking it");
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (verdict == nullptr || std::string_view(verdict) != "ok") {
        return make_error("the registry database '" + path_ + "' is damaged (" + (verdict ? verdict : "?") +
                              "); move it aside to start an empty one",
                          registry_error::kDamaged);
    }
    // Finalizes the check before BEGIN, so no statement of it stays pending during the write
    // transaction.
    check.reset();
    return Transaction(true, [&]() -> Status {
        BRINDLE_TRY(Statement version, Prepare("PRAGMA user_version"));
        if (int step = sqlite3_step(version.get()); step != SQLITE_ROW) return Fail(step, "reading its version");
        const int found = sqlite3_column_int(version.get(), 0);
        // A new file reads 0 and an existing one 1; both go on. The schema statements are
        // repeatable (IF NOT EXISTS, OR IGNORE), and the last one stores version 1.
        if (found > kSchemaVersion) {
            return make_error("the registry database '" + path_ + "' was written by a newer version (format " +
                                  std::to_string(found) + ")",
                              win_error::kNotSupported);
        }
        for (const char* sql : kSchema) BRINDLE_CHECK(Exec(sql, "creating its tables"));
        return {};
    });
}

// The statement is owned even when preparing fails, so a partial handle is finalized.
Expected<Statement> SqliteRegistry::Prepare(const char* sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) return Fail(rc, "preparing a query");
    return statement;
}

Status SqliteRegistry::Exec(const char* sql, std::string_view doing) {
    BRINDLE_TRY(Statement statement, Prepare(sql));
    return Run(statement, doing);
}

// Steps to the end and discards any rows; only SQLITE_DONE counts as success.
Status SqliteRegistry::Run(Statement& statement, std::string_view doing) {
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement.get());
    if (rc != SQLITE_DONE) return Fail(rc, doing);
    return {};
}

// An outer call begins the transaction; calls made inside `work` see the flag and just run, so
// only the outer one commits. IMMEDIATE takes the write lock at once, so a write cannot fail later
// on a lock it waited to upgrade. The flag is cleared before rolling back. Rollback is only
// attempted while SQLite still reports an open transaction, since an error may already have ended
// it.
Status SqliteRegistry::Transaction(bool write, const std::function<Status()>& work) {
    BRINDLE_CHECK(Open());
    if (inTransaction_) return work();
    BRINDLE_CHECK(Exec(write ? "BEGIN IMMEDIATE" : "BEGIN", "starting a transaction"));
    inTransaction_ = true;
    Status result = work();
    if (result) result = Exec("COMMIT", "committing");
    inTransaction_ = false;
    if (!result && sqlite3_get_autocommit(db_.get()) == 0) (void)Exec("ROLLBACK", "rolling back");
    return result;
}

// Starts at the root's row and follows one component at a time. An empty path yields the root row.
// For "Software\Brindle" with `create`, SOFTWARE is found under row 1, BRINDLE is missing and
// inserted, and the new rowid is returned.
Expected<std::optional<int64_t>> SqliteRegistry::FindKey(RegistryRoot root, std::u16string_view path, bool create) {
    BRINDLE_TRY(const auto names, split_registry_path(path));
    int64_t row = root_row(root);
    for (const std::u16string& name : names) {
        const std::string name8 = utf16_to_utf8(name);
        const std::string folded8 = folded(name);
        BRINDLE_TRY(Statement find, Prepare(kFindKey));
        sqlite3_bind_int64(find.get(), 1, row);
        sqlite3_bind_text(find.get(), 2, folded8.data(), static_cast<int>(folded8.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(find.get());
        if (rc == SQLITE_ROW) {
            row = sqlite3_column_int64(find.get(), 0);
            continue;
        }
        if (rc != SQLITE_DONE) return Fail(rc, "looking up a key");
        if (!create) return std::optional<int64_t>();
        BRINDLE_TRY(Statement add, Prepare(kAddKey));
        sqlite3_bind_int64(add.get(), 1, row);
        sqlite3_bind_text(add.get(), 2, name8.data(), static_cast<int>(name8.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(add.get(), 3, folded8.data(), static_cast<int>(folded8.size()), SQLITE_TRANSIENT);
        BRINDLE_CHECK(Run(add, "creating a key"));
        row = sqlite3_last_insert_rowid(db_.get());
    }
    return std::optional<int64_t>(row);
}

// Used by the calls that require the key to exist already.
Expected<int64_t> SqliteRegistry::ExistingKey(RegistryRoot root, std::u16string_view path) {
    BRINDLE_TRY(const auto row, FindKey(root, path, false));
    if (!row) {
        return make_error("registry key " + registry_key_text(root, path) + " does not exist",
                          win_error::kFileNotFound);
    }
    return *row;
}

// A NULL name reads as empty. A Dword keeps only the low 32 bits of the stored integer. String
// data is read with its byte count, so it may hold NUL characters. A type the code does not know
// marks the file as damaged.
Expected<RegistryEntry> SqliteRegistry::EntryOf(sqlite3_stmt* row) const {
    RegistryEntry entry;
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    entry.name = utf8_to_utf16(name ? name : "");
    const int64_t type = sqlite3_column_int64(row, 1);
    switch (type) {
        case static_cast<int64_t>(RegistryType::String): {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
            const int size = sqlite3_column_bytes(row, 2);
            entry.value = RegistryValue::String(utf8_to_utf16(text ? std::string_view(text, size) : ""));
            break;
        }
        case static_cast<int64_t>(RegistryType::Dword):
            entry.value = RegistryValue::Dword(static_cast<uint32_t>(sqlite3_column_int64(row, 2)));
            break;
        case static_cast<int64_t>(RegistryType::Binary): {
            const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(row, 2));
            const int size = sqlite3_column_bytes(row, 2);
            entry.value = RegistryValue::Binary(bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>{});
            break;
        }
        default:
            return make_error("the registry database '" + path_ + "' is damaged (value \"" + utf16_to_utf8(entry.name) +
                                  "\" has the unknown type " + std::to_string(type) + ")",
                              registry_error::kDamaged);
    }
    return entry;
}

// A read transaction; a missing key gives false, not an error.
Expected<bool> SqliteRegistry::key_exists(RegistryRoot root, std::u16string_view path) {
    bool exists = false;
    BRINDLE_CHECK(Transaction(false, [&]() -> Status {
        BRINDLE_TRY(const auto row, FindKey(root, path, false));
        exists = row.has_value();
        return {};
    }));
    return exists;
}

// Creates every missing key along the path, so existing and new keys both succeed.
Status SqliteRegistry::create_key(RegistryRoot root, std::u16string_view path) {
    return Transaction(true, [&]() -> Status {
        BRINDLE_TRY(const auto row, FindKey(root, path, true));
        (void)row;
        return {};
    });
}

// A path naming only the root is refused before any transaction; a missing key gives
// kFileNotFound.
Status SqliteRegistry::delete_key(RegistryRoot root, std::u16string_view path) {
    BRINDLE_TRY(const auto names, split_registry_path(path));
    if (names.empty()) return make_error("a registry root cannot be removed", win_error::kAccessDenied);
    return Transaction(true, [&]() -> Status {
        BRINDLE_TRY(const int64_t row, ExistingKey(root, path));
        for (const char* sql : {kDeleteValuesBelow, kDeleteKeysBelow}) {
            BRINDLE_TRY(Statement remove, Prepare(sql));
            sqlite3_bind_int64(remove.get(), 1, row);
            BRINDLE_CHECK(Run(remove, "removing a key"));
        }
        return {};
    });
}

// Sorted after the transaction, in the same case-insensitive order used for matching.
Expected<std::vector<std::u16string>> SqliteRegistry::subkeys(RegistryRoot root, std::u16string_view path) {
    std::vector<std::u16string> names;
    BRINDLE_CHECK(Transaction(false, [&]() -> Status {
        BRINDLE_TRY(const int64_t row, ExistingKey(root, path));
        BRINDLE_TRY(Statement list, Prepare(kListKeys));
        sqlite3_bind_int64(list.get(), 1, row);
        int rc;
        while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0));
            names.push_back(utf8_to_utf16(name ? name : ""));
        }
        if (rc != SQLITE_DONE) return Fail(rc, "listing subkeys");
        return {};
    }));
    sort_by_name(names);
    return names;
}

// A value of unknown type fails the whole listing as damage.
Expected<std::vector<RegistryEntry>> SqliteRegistry::values(RegistryRoot root, std::u16string_view path) {
    std::vector<RegistryEntry> entries;
    BRINDLE_CHECK(Transaction(false, [&]() -> Status {
        BRINDLE_TRY(const int64_t row, ExistingKey(root, path));
        BRINDLE_TRY(Statement list, Prepare(kListValues));
        sqlite3_bind_int64(list.get(), 1, row);
        int rc;
        while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
            BRINDLE_TRY(RegistryEntry entry, EntryOf(list.get()));
            entries.push_back(std::move(entry));
        }
        if (rc != SQLITE_DONE) return Fail(rc, "listing values");
        return {};
    }));
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return compare_ignore_case(a.name, b.name) < 0; });
    return entries;
}

// The name is checked before the database is touched. A missing value leaves `value` empty; that
// becomes kFileNotFound only after the read transaction ends.
Expected<RegistryValue> SqliteRegistry::read_value(RegistryRoot root, std::u16string_view path,
                                                   std::u16string_view name) {
    BRINDLE_CHECK(check_registry_value_name(name));
    std::optional<RegistryValue> value;
    BRINDLE_CHECK(Transaction(false, [&]() -> Status {
        BRINDLE_TRY(const int64_t row, ExistingKey(root, path));
        BRINDLE_TRY(Statement read, Prepare(kReadValue));
        const std::string folded8 = folded(name);
        sqlite3_bind_int64(read.get(), 1, row);
        sqlite3_bind_text(read.get(), 2, folded8.data(), static_cast<int>(folded8.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(read.get());
        if (rc == SQLITE_DONE) return {};
        if (rc != SQLITE_ROW) return Fail(rc, "reading a value");
        BRINDLE_TRY(RegistryEntry entry, EntryOf(read.get()));
        value = std::move(entry.value);
        return {};
    }));
    if (!value) {
        return make_error("registry value \"" + utf16_to_utf8(name) + "\" of " + registry_key_text(root, path) +
                              " does not exist",
                          win_error::kFileNotFound);
    }
    return std::move(*value);
}

// Creates the key path when missing. The name is kept as given and matched by its folded form.
Status SqliteRegistry::write_value(RegistryRoot root, std::u16string_view path, std::u16string_view name,
                                   const RegistryValue& value) {
    BRINDLE_CHECK(check_registry_value_name(name));
    return Transaction(true, [&]() -> Status {
        BRINDLE_TRY(const auto row, FindKey(root, path, true));
        BRINDLE_TRY(Statement write, Prepare(kWriteValue));
        const std::string name8 = utf16_to_utf8(name);
        const std::string folded8 = folded(name);
        const std::string text8 = utf16_to_utf8(value.text);
        sqlite3_bind_int64(write.get(), 1, *row);
        sqlite3_bind_text(write.get(), 2, name8.data(), static_cast<int>(name8.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(write.get(), 3, folded8.data(), static_cast<int>(folded8.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(write.get(), 4, static_cast<int64_t>(value.type));
        switch (value.type) {
            case RegistryType::String:
                sqlite3_bind_text(write.get(), 5, text8.data(), static_cast<int>(text8.size()), SQLITE_TRANSIENT);
                break;
            // The unsigned 32-bit number is stored as a 64-bit integer, so it reads back
            // unchanged.
            case RegistryType::Dword: sqlite3_bind_int64(write.get(), 5, value.number); break;
            case RegistryType::Binary:
                // A null pointer would store NULL instead of an empty blob.
                if (value.bytes.empty()) {
                    sqlite3_bind_zeroblob(write.get(), 5, 0);
                } else {
                    sqlite3_bind_blob(write.get(), 5, value.bytes.data(), static_cast<int>(value.bytes.size()),
                                      SQLITE_TRANSIENT);
                }
                break;
        }
        return Run(write, "writing a value");
    });
}

// A DELETE that matched no row still succeeds in SQL; sqlite3_changes tells that case apart, and
// it becomes kFileNotFound.
Status SqliteRegistry::delete_value(RegistryRoot root, std::u16string_view path, std::u16string_view name) {
    BRINDLE_CHECK(check_registry_value_name(name));
    return Transaction(true, [&]() -> Status {
        BRINDLE_TRY(const int64_t row, ExistingKey(root, path));
        BRINDLE_TRY(Statement remove, Prepare(kDeleteValue));
        const std::string folded8 = folded(name);
        sqlite3_bind_int64(remove.get(), 1, row);
        sqlite3_bind_text(remove.get(), 2, folded8.data(), static_cast<int>(folded8.size()), SQLITE_TRANSIENT);
        BRINDLE_CHECK(Run(remove, "removing a value"));
        if (sqlite3_changes(db_.get()) == 0) {
            return make_error("registry value \"" + utf16_to_utf8(name) + "\" of " + registry_key_text(root, path) +
                                  " does not exist",
                              win_error::kFileNotFound);
        }
        return {};
    });
}

// `work` runs in one write transaction, and the registry calls it makes join that transaction, so
// they commit or undo together. A second exclusive while one is running is refused.
Status SqliteRegistry::exclusive(std::u16string_view lock, const std::function<Status()>& work) {
    // The database has one writer at a time: an IMMEDIATE transaction is a
    // machine-wide lock, whatever its name.
    (void)lock;
    BRINDLE_CHECK(Open());
    if (inTransaction_) return make_error("registry lock taken twice", win_error::kInvalidParameter);
    return Transaction(true, work);
}

}  // namespace

// The order of choice is BRINDLE_REGISTRY (any non-empty value, even a relative one), then an
// absolute XDG_DATA_HOME, then an absolute HOME. With HOME=/home/u and no others set, the result
// is /home/u/.local/share/brindle/registry.sqlite.
Expected<std::string> default_registry_database() {
    if (const char* chosen = std::getenv("BRINDLE_REGISTRY"); chosen != nullptr && *chosen != '\0')
        return std::string(chosen);
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        data = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        data = std::string(home) + "/.local/share";
    } else {
        // Not the current folder: the registry would be a different one
        // wherever the program is started, and perhaps where others write.
        return make_error("there is no place for the registry database: HOME is not set to an absolute folder "
                          "(set HOME, XDG_DATA_HOME or BRINDLE_REGISTRY)",
                          win_error::kNotSupported);
    }
    return data + "/brindle/registry.sqlite";
}

// A path chosen by the caller may share its folder with other files, so that folder is never
// narrowed.
std::unique_ptr<Registry> make_sqlite_registry(std::string path) {
    return std::make_unique<SqliteRegistry>(std::move(path), false);
}

}  // namespace brindle

namespace brindle {

// When no place is found, the registry is still returned, but each of its calls fails with that
// error. The folder is narrowed only when BRINDLE_REGISTRY did not choose the path.
std::unique_ptr<Registry> make_native_registry() {
    auto path = default_registry_database();
    if (!path) return std::make_unique<SqliteRegistry>(std::move(path).error());
    // The folder of the default place holds nothing but the database; one
    // the user chose may be shared with other files.
    const char* chosen = std::getenv("BRINDLE_REGISTRY");
    return std::make_unique<SqliteRegistry>(std::move(path).value(), chosen == nullptr || *chosen == '\0');
}

}  // namespace brindle
