/* A preloaded library that counts the file operations of a program and
 * makes one of them go wrong, for the crash and fault harness:
 *
 *   BRINDLE_SHIM_COUNT_FILE=PATH  at exit, write the number of operations
 *                                 counted to PATH (a decimal number)
 *   BRINDLE_SHIM_AT=N             operation N (1 = the first) goes wrong
 *   BRINDLE_SHIM_MODE=kill        ... by killing the process with SIGKILL
 *                                 before the operation is made; a write
 *                                 that crosses a page boundary is first
 *                                 made up to that boundary, as the kernel
 *                                 leaves a write a fatal signal cuts off
 *                                 (BRINDLE_SHIM_TEAR=0 turns that off)
 *   BRINDLE_SHIM_MODE=error       ... by failing with BRINDLE_SHIM_ERROR
 *                                 (ENOSPC, EACCES or EIO; default EIO)
 *   BRINDLE_SHIM_LOG=PATH         append one line per counted operation
 *                                 (its number, name and path or fd)
 *
 * Counted: opens that may write (write access, create or truncate),
 * write/pwrite/writev/pwritev, rename/renameat/renameat2, link/linkat,
 * unlink/unlinkat, mkdir/mkdirat, rmdir, chmod/fchmod/fchmodat, truncate/ftruncate,
 * fallocate, fsync/fdatasync/syncfs/sync_file_range and copy_file_range,
 * with glibc's 64-bit variants. Writes to standard input, output and error
 * are not counted: they change no file the harness looks at.
 *
 * The real functions are found with dlsym(RTLD_NEXT); the counter is one
 * process-wide number, so the same run counts the same way every time. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

/* The mode is chosen once by shim_setup from BRINDLE_SHIM_MODE. Any value other than "kill" or
   "error", or no value at all, leaves the shim counting only. */
enum shim_mode { SHIM_COUNT, SHIM_KILL, SHIM_ERROR };

static enum shim_mode g_mode = SHIM_COUNT;
/* The number of the operation that goes wrong. It stays 0 when BRINDLE_SHIM_AT is unset or not a
   number (strtoull then gives 0), and 0 means no operation ever goes wrong. */
static unsigned long long g_at = 0;
/* The operations counted so far. tick raises it before comparing with g_at, so the first operation
   is number 1. */
static unsigned long long g_count = 0;
/* The errno that a failed operation reports. An unknown BRINDLE_SHIM_ERROR name leaves it at EIO. */
static int g_error = EIO;
/* When 0, a killed write is not first made up to its page boundary. */
static int g_tear = 1;
static const char* g_count_file = NULL;
/* The log's descriptor. It is -1 when no log was asked for or the log could not be opened, and
   log_op then writes nothing. */
static int g_log = -1;
/* Set once shim_setup has run, so the environment is read only once per process. */
static int g_ready = 0;

/* Called from the constructor and again from every tick and torn_part. An operation made before
   the constructor has run therefore still sees the settings. */
static void shim_setup(void) {
    if (g_ready) return;
    /* The flag is set before any of the work. Any intercepted call made while setting up then
       returns at once instead of reading the environment again. */
    g_ready = 1;
    const char* at = getenv("BRINDLE_SHIM_AT");
    if (at != NULL) g_at = strtoull(at, NULL, 10);
    const char* mode = getenv("BRINDLE_SHIM_MODE");
    if (mode != NULL && strcmp(mode, "kill") == 0) g_mode = SHIM_KILL;
    if (mode != NULL && strcmp(mode, "error") == 0) g_mode = SHIM_ERROR;
    const char* error = getenv("BRINDLE_SHIM_ERROR");
    if (error != NULL) {
        if (strcmp(error, "ENOSPC") == 0) g_error = ENOSPC;
        if (strcmp(error, "EACCES") == 0) g_error = EACCES;
        if (strcmp(error, "EIO") == 0) g_error = EIO;
    }
    const char* tear = getenv("BRINDLE_SHIM_TEAR");
    if (tear != NULL && strcmp(tear, "0") == 0) g_tear = 0;
    g_count_file = getenv("BRINDLE_SHIM_COUNT_FILE");
    const char* log = getenv("BRINDLE_SHIM_LOG");
    if (log != NULL) {
        /* The real open is looked up directly, so opening the log is neither counted nor logged.
           The log's descriptor is above 2, and its later writes go through real_write for the same
           reason. */
        int (*real_open)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
        if (real_open != NULL) g_log = real_open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
}

__attribute__((constructor)) static void shim_start(void) { shim_setup(); }

/* Destructors run only on a normal exit. A process killed with SIGKILL writes no count, so the
   count comes from a run without a kill point. */
__attribute__((destructor)) static void shim_end(void) {
    if (g_count_file == NULL) return;
    FILE* out = fopen(g_count_file, "w");
    if (out == NULL) return;
    fprintf(out, "%llu\n", g_count);
    fclose(out);
}

/* Aborts when the next definition of name is missing, so a wrapper never calls through a null
   pointer. */
static void* real(const char* name) {
    void* found = dlsym(RTLD_NEXT, name);
    if (found == NULL) abort();
    return found;
}

/* Declares a function-local static real_<name> and resolves it on the first call. Each wrapper,
   and log_op, keeps its own copy. */
#define REAL(type, name)                \
    static type real_##name = NULL;     \
    if (real_##name == NULL) real_##name = (type)real(#name)

typedef ssize_t (*write_fn)(int, const void*, size_t);
typedef ssize_t (*pwrite_fn)(int, const void*, size_t, off_t);
typedef ssize_t (*pwrite64_fn)(int, const void*, size_t, off64_t);
typedef ssize_t (*writev_fn)(int, const struct iovec*, int);
typedef ssize_t (*pwritev_fn)(int, const struct iovec*, int, off_t);
typedef ssize_t (*pwritev64_fn)(int, const struct iovec*, int, off64_t);
typedef ssize_t (*pwritev2_fn)(int, const struct iovec*, int, off_t, int);
typedef int (*open_fn)(const char*, int, ...);
typedef int (*openat_fn)(int, const char*, int, ...);
typedef int (*open_chk_fn)(const char*, int);
typedef int (*openat_chk_fn)(int, const char*, int);
typedef int (*creat_fn)(const char*, mode_t);
typedef int (*path_fn)(const char*);
typedef int (*path_mode_fn)(const char*, mode_t);
typedef int (*at_path_mode_fn)(int, const char*, mode_t);
typedef int (*at_path_flags_fn)(int, const char*, int);
typedef int (*at_path_mode_flags_fn)(int, const char*, mode_t, int);
typedef int (*two_paths_fn)(const char*, const char*);
typedef int (*at_two_paths_fn)(int, const char*, int, const char*);
typedef int (*at_two_paths_flags_fn)(int, const char*, int, const char*, unsigned int);
typedef int (*linkat_fn)(int, const char*, int, const char*, int);
typedef int (*fd_fn)(int);
typedef int (*fd_mode_fn)(int, mode_t);
typedef int (*ftruncate_fn)(int, off_t);
typedef int (*ftruncate64_fn)(int, off64_t);
typedef int (*truncate_fn)(const char*, off_t);
typedef int (*truncate64_fn)(const char*, off64_t);
typedef int (*fallocate_fn)(int, int, off_t, off_t);
typedef int (*fallocate64_fn)(int, int, off64_t, off64_t);
typedef int (*sync_file_range_fn)(int, off64_t, off64_t, unsigned int);
typedef ssize_t (*copy_file_range_fn)(int, off64_t*, int, off64_t*, size_t, unsigned int);

/* Writes "<count> <what> <path>", or "<count> <what> fd <fd>" when there is no path. It is called
   after the increment, so the number matches BRINDLE_SHIM_AT. */
static void log_op(const char* what, const char* path, int fd) {
    if (g_log < 0) return;
    REAL(write_fn, write);
    char line[1200];
    int n = path != NULL ? snprintf(line, sizeof line, "%llu %s %s\n", g_count, what, path)
                         : snprintf(line, sizeof line, "%llu %s fd %d\n", g_count, what, fd);
    if (n <= 0) return;
    /* A line that snprintf cut off is written as its first 1199 bytes, without its newline. */
    if ((size_t)n >= sizeof line) n = (int)sizeof line - 1;
    ssize_t ignored = real_write(g_log, line, (size_t)n);
    (void)ignored;
}

/* One counted operation: 0 to go on with the real call, -1 to fail it
 * (errno set). A kill does not return. */
static int tick(const char* what, const char* path, int fd) {
    /* The same count is kept in every mode, so a kill or error point N refers to the same
       operation that a counting run numbered N. */
    shim_setup();
    ++g_count;
    log_op(what, path, fd);
    /* With no point set, or a different number, the call goes on. In counting mode a match goes on
       too. */
    if (g_at == 0 || g_count != g_at) return 0;
    if (g_mode == SHIM_KILL) {
        /* SIGKILL cannot be caught or ignored. The loop keeps this call from returning if raise
           comes back before delivery. */
        raise(SIGKILL);
        for (;;) pause();
    }
    if (g_mode == SHIM_ERROR) {
        errno = g_error;
        return -1;
    }
    return 0;
}

/* The bytes of a write of `bytes` at `at` that reach the file before a
 * kill that falls on it: the kernel copies a write page by page and stops
 * at a page boundary when a fatal signal is pending, so only a write that
 * crosses one can be torn, and only there. 0 when the write is not torn. */
static size_t torn_part(size_t bytes, off64_t at) {
    shim_setup();
    /* Only the write that the next tick will kill is torn. A negative offset, as lseek64 gives on
       a pipe, never tears. */
    if (g_mode != SHIM_KILL || !g_tear || g_at == 0 || g_count + 1 != g_at || at < 0) return 0;
    const size_t page = 4096;
    /* For example, at=4000 and bytes=200 give first=96, so 96 bytes land. At a page-aligned 8192,
       first is 4096, so only a write of more than 4096 bytes is torn. */
    const size_t first = page - (size_t)(at % (off64_t)page);
    return first < bytes ? first : 0;
}

/* O_RDONLY is 0, so a read-only open is never counted. */
static int writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }
static int counted_fd(int fd) { return fd > 2; }
/* O_TMPFILE contains O_DIRECTORY's bit, so the whole mask is compared. Otherwise a plain
   O_DIRECTORY open would be taken as passing a mode. */
static int takes_mode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

/* ---- opens ---- */

#define OPEN_WRAPPER(name)                                         \
    int name(const char* path, int flags, ...) {                  \
        REAL(open_fn, name);                                       \
        mode_t mode = 0;                                           \
        if (takes_mode(flags)) {                                   \
            va_list args;                                          \
            va_start(args, flags);                                 \
            mode = (mode_t)va_arg(args, int);                      \
            va_end(args);                                          \
        }                                                          \
        if (writes(flags) && tick(#name, path, -1) < 0) return -1; \
        return real_##name(path, flags, mode);                     \
    }

#define OPENAT_WRAPPER(name)                                       \
    int name(int dir, const char* path, int flags, ...) {         \
        REAL(openat_fn, name);                                     \
        mode_t mode = 0;                                           \
        if (takes_mode(flags)) {                                   \
            va_list args;                                          \
            va_start(args, flags);                                 \
            mode = (mode_t)va_arg(args, int);                      \
            va_end(args);                                          \
        }                                                          \
        if (writes(flags) && tick(#name, path, -1) < 0) return -1; \
        return real_##name(dir, path, flags, mode);                \
    }

/* The mode is read from the variadic list only when the flags say one was passed. Otherwise 0 is
   forwarded, which the kernel ignores without O_CREAT or O_TMPFILE. */
OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)
OPENAT_WRAPPER(openat)
OPENAT_WRAPPER(openat64)

#define OPEN_CHK_WRAPPER(name)                                     \
    int name(const char* path, int flags) {                       \
        REAL(open_chk_fn, name);                                   \
        if (writes(flags) && tick(#name, path, -1) < 0) return -1; \
        return real_##name(path, flags);                           \
    }
#define OPENAT_CHK_WRAPPER(name)                                   \
    int name(int dir, const char* path, int flags) {              \
        REAL(openat_chk_fn, name);                                 \
        if (writes(flags) && tick(#name, path, -1) < 0) return -1; \
        return real_##name(dir, path, flags);                      \
    }
OPEN_CHK_WRAPPER(__open_2)
OPEN_CHK_WRAPPER(__open64_2)
OPENAT_CHK_WRAPPER(__openat_2)
OPENAT_CHK_WRAPPER(__openat64_2)

#define CREAT_WRAPPER(name)                              \
    int name(const char* path, mode_t mode) {           \
        REAL(creat_fn, name);                            \
        if (tick(#name, path, -1) < 0) return -1;        \
        return real_##name(path, mode);                  \
    }
CREAT_WRAPPER(creat)
CREAT_WRAPPER(creat64)

/* ---- writes ---- */

ssize_t write(int fd, const void* data, size_t bytes) {
    REAL(write_fn, write);
    /* Standard input, output and error pass straight through, uncounted and never torn. */
    if (!counted_fd(fd)) return real_write(fd, data, bytes);
    /* Checked here so that lseek64, which is not wrapped, runs only for the write about to be
       killed. */
    if (g_mode == SHIM_KILL && g_count + 1 == g_at) {
        const size_t part = torn_part(bytes, lseek64(fd, 0, SEEK_CUR));
        /* The first part moves the file offset, but the following tick kills the process before
           the full write is made. */
        if (part != 0) (void)real_write(fd, data, part);
    }
    if (tick("write", NULL, fd) < 0) return -1;
    return real_write(fd, data, bytes);
}

ssize_t pwrite(int fd, const void* data, size_t bytes, off_t at) {
    REAL(pwrite_fn, pwrite);
    if (!counted_fd(fd)) return real_pwrite(fd, data, bytes, at);
    /* torn_part makes its own check of the mode and count, so it returns 0 for every pwrite except
       the one about to be killed. */
    const size_t part = torn_part(bytes, at);
    if (part != 0) (void)real_pwrite(fd, data, part, at);
    if (tick("pwrite", NULL, fd) < 0) return -1;
    return real_pwrite(fd, data, bytes, at);
}

ssize_t pwrite64(int fd, const void* data, size_t bytes, off64_t at) {
    REAL(pwrite64_fn, pwrite64);
    if (!counted_fd(fd)) return real_pwrite64(fd, data, bytes, at);
    const size_t part = torn_part(bytes, at);
    if (part != 0) (void)real_pwrite64(fd, data, part, at);
    if (tick("pwrite64", NULL, fd) < 0) return -1;
    return real_pwrite64(fd, data, bytes, at);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
    REAL(writev_fn, writev);
    /* Vector writes are counted like write but are never torn. */
    if (counted_fd(fd) && tick("writev", NULL, fd) < 0) return -1;
    return real_writev(fd, parts, count);
}

ssize_t pwritev(int fd, const struct iovec* parts, int count, off_t at) {
    REAL(pwritev_fn, pwritev);
    if (counted_fd(fd) && tick("pwritev", NULL, fd) < 0) return -1;
    return real_pwritev(fd, parts, count, at);
}

ssize_t pwritev64(int fd, const struct iovec* parts, int count, off64_t at) {
    REAL(pwritev64_fn, pwritev64);
    if (counted_fd(fd) && tick("pwritev64", NULL, fd) < 0) return -1;
    return real_pwritev64(fd, parts, count, at);
}

ssize_t pwritev2(int fd, const struct iovec* parts, int count, off_t at, int flags) {
    REAL(pwritev2_fn, pwritev2);
    if (counted_fd(fd) && tick("pwritev2", NULL, fd) < 0) return -1;
    return real_pwritev2(fd, parts, count, at, flags);
}

ssize_t copy_file_range(int in, off64_t* in_at, int out, off64_t* out_at, size_t bytes, unsigned int flags) {
    REAL(copy_file_range_fn, copy_file_range);
    /* Counted under the destination descriptor, whatever its number, including 0 to 2. */
    if (tick("copy_file_range", NULL, out) < 0) return -1;
    return real_copy_file_range(in, in_at, out, out_at, bytes, flags);
}

/* ---- names ---- */

int rename(const char* from, const char* to) {
    REAL(two_paths_fn, rename);
    /* Logged under the destination path, the name the rename changes. */
    if (tick("rename", to, -1) < 0) return -1;
    return real_rename(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    REAL(at_two_paths_fn, renameat);
    if (tick("renameat", to, -1) < 0) return -1;
    return real_renameat(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
    REAL(at_two_paths_flags_fn, renameat2);
    if (tick("renameat2", to, -1) < 0) return -1;
    return real_renameat2(from_dir, from, to_dir, to, flags);
}

int link(const char* from, const char* to) {
    REAL(two_paths_fn, link);
    if (tick("link", to, -1) < 0) return -1;
    return real_link(from, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    REAL(linkat_fn, linkat);
    /* As with link, the log shows the new name. */
    if (tick("linkat", to, -1) < 0) return -1;
    return real_linkat(from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
    REAL(path_fn, unlink);
    if (tick("unlink", path, -1) < 0) return -1;
    return real_unlink(path);
}

int unlinkat(int dir, const char* path, int flags) {
    REAL(at_path_flags_fn, unlinkat);
    if (tick("unlinkat", path, -1) < 0) return -1;
    return real_unlinkat(dir, path, flags);
}

int mkdir(const char* path, mode_t mode) {
    REAL(path_mode_fn, mkdir);
    if (tick("mkdir", path, -1) < 0) return -1;
    return real_mkdir(path, mode);
}

int mkdirat(int dir, const char* path, mode_t mode) {
    REAL(at_path_mode_fn, mkdirat);
    if (tick("mkdirat", path, -1) < 0) return -1;
    return real_mkdirat(dir, path, mode);
}

int rmdir(const char* path) {
    REAL(path_fn, rmdir);
    if (tick("rmdir", path, -1) < 0) return -1;
    return real_rmdir(path);
}

int chmod(const char* path, mode_t mode) {
    REAL(path_mode_fn, chmod);
    if (tick("chmod", path, -1) < 0) return -1;
    return real_chmod(path, mode);
}

int fchmodat(int dir, const char* path, mode_t mode, int flags) {
    REAL(at_path_mode_flags_fn, fchmodat);
    if (tick("fchmodat", path, -1) < 0) return -1;
    return real_fchmodat(dir, path, mode, flags);
}

/* Unlike the writes, descriptor-based calls here and below are counted for any fd. */
int fchmod(int fd, mode_t mode) {
    REAL(fd_mode_fn, fchmod);
    if (tick("fchmod", NULL, fd) < 0) return -1;
    return real_fchmod(fd, mode);
}

/* ---- sizes ---- */

int truncate(const char* path, off_t size) {
    REAL(truncate_fn, truncate);
    if (tick("truncate", path, -1) < 0) return -1;
    return real_truncate(path, size);
}

int truncate64(const char* path, off64_t size) {
    REAL(truncate64_fn, truncate64);
    if (tick("truncate64", path, -1) < 0) return -1;
    return real_truncate64(path, size);
}

int ftruncate(int fd, off_t size) {
    REAL(ftruncate_fn, ftruncate);
    if (tick("ftruncate", NULL, fd) < 0) return -1;
    return real_ftruncate(fd, size);
}

int ftruncate64(int fd, off64_t size) {
    REAL(ftruncate64_fn, ftruncate64);
    if (tick("ftruncate64", NULL, fd) < 0) return -1;
    return real_ftruncate64(fd, size);
}

int fallocate(int fd, int mode, off_t at, off_t size) {
    REAL(fallocate_fn, fallocate);
    if (tick("fallocate", NULL, fd) < 0) return -1;
    return real_fallocate(fd, mode, at, size);
}

int fallocate64(int fd, int mode, off64_t at, off64_t size) {
    REAL(fallocate64_fn, fallocate64);
    if (tick("fallocate64", NULL, fd) < 0) return -1;
    return real_fallocate64(fd, mode, at, size);
}

/* ---- flushes ---- */

int fsync(int fd) {
    REAL(fd_fn, fsync);
    if (tick("fsync", NULL, fd) < 0) return -1;
    return real_fsync(fd);
}

int fdatasync(int fd) {
    REAL(fd_fn, fdatasync);
    if (tick("fdatasync", NULL, fd) < 0) return -1;
    return real_fdatasync(fd);
}

int syncfs(int fd) {
    REAL(fd_fn, syncfs);
    if (tick("syncfs", NULL, fd) < 0) return -1;
    return real_syncfs(fd);
}

int sync_file_range(int fd, off64_t at, off64_t bytes, unsigned int flags) {
    REAL(sync_file_range_fn, sync_file_range);
    /* A failed flush returns -1 with the chosen errno before the real call is made, so no data is
       synced. */
    if (tick("sync_file_range", NULL, fd) < 0) return -1;
    return real_sync_file_range(fd, at, bytes, flags);
}
