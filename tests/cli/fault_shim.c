// SPDX-License-Identifier: GPL-3.0-or-later
/* A preloaded library that makes one system call of a save fail, for the fault tests.
 *
 * TRACINOR_FAULT="CALL N ERRNO" fails the N-th call (from 1) of CALL with ERRNO, without making
 * it. CALL is one of:
 *   write    a write to a regular file other than the standard streams
 *   fsync    an fsync of a regular file
 *   dirsync  an fsync of a folder
 *   rename   a rename (rename or renameat2)
 *   mmap     a mapping, and every later one too: memory that has run out stays out
 *   open     an open of a file by the program or a library (open, open64, openat), and every
 *            later one too, as descriptors that have run out
 *   FcPatternCreate  fontconfig's, called by the program, which then gets null (ERRNO unused)
 * A negative ERRNO sends the process the signal of that number instead, as if the user had
 * sent it then.
 * Every other call goes through untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

static char fault_call[16];
static long fault_number = -1;
static int fault_errno = 0;
static long counts[7];

enum { kWrite, kFsync, kDirsync, kRename, kMmap, kOpen, kPatternCreate };
static const char* const kNames[7] = {"write", "fsync", "dirsync",        "rename",
                                      "mmap",  "open",  "FcPatternCreate"};

__attribute__((constructor)) static void read_fault(void) {
    const char* fault = getenv("TRACINOR_FAULT");
    if (!fault || sscanf(fault, "%15s %ld %d", fault_call, &fault_number, &fault_errno) != 3)
        fault_number = -1;
}

/* True when this call is the one to fail; the signal to raise is raised here. */
static int fails(int call) {
    /* The saves of --all make their calls on several threads at once. */
    const long count = __atomic_add_fetch(&counts[call], 1, __ATOMIC_SEQ_CST);
    if (fault_number <= 0 || strcmp(fault_call, kNames[call]) != 0) return 0;
    if (call == kMmap || call == kOpen ? count < fault_number : count != fault_number) return 0;
    if (fault_errno < 0) {
        kill(getpid(), -fault_errno); /* to the process: any thread that takes it */
        return 0;
    }
    return 1;
}

static int file_type(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) return 0;
    return (int)(info.st_mode & S_IFMT);
}

ssize_t write(int fd, const void* data, size_t size) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (fd > 2 && file_type(fd) == S_IFREG && fails(kWrite)) {
        errno = fault_errno;
        return -1;
    }
    return real(fd, data, size);
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    const int type = file_type(fd);
    if ((type == S_IFREG && fails(kFsync)) || (type == S_IFDIR && fails(kDirsync))) {
        errno = fault_errno;
        return -1;
    }
    return real(fd);
}

int rename(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    if (fails(kRename)) {
        errno = fault_errno;
        return -1;
    }
    return real(from, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    static int (*real)(int, const char*, int, const char*, unsigned);
    if (!real)
        real = (int (*)(int, const char*, int, const char*, unsigned))dlsym(RTLD_NEXT, "renameat2");
    if (fails(kRename)) {
        errno = fault_errno;
        return -1;
    }
    return real(fromFolder, from, toFolder, to, flags);
}

void* mmap(void* address, size_t size, int protection, int flags, int fd, off_t offset) {
    static void* (*real)(void*, size_t, int, int, int, off_t);
    if (!real) real = (void* (*)(void*, size_t, int, int, int, off_t))dlsym(RTLD_NEXT, "mmap");
    if (fails(kMmap)) {
        errno = fault_errno;
        return MAP_FAILED;
    }
    return real(address, size, protection, flags, fd, offset);
}

/* fontconfig's pattern, an opaque pointer here. */
void* FcPatternCreate(void) {
    static void* (*real)(void);
    if (!real) real = (void* (*)(void))dlsym(RTLD_NEXT, "FcPatternCreate");
    if (fails(kPatternCreate)) return NULL;
    return real();
}

/* The mode of an open that creates its file, its third argument. */
static mode_t mode_of(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

/* The start of every open: its mode read from the arguments after FLAGS, then -1 with the
 * fault's errno when this open is to fail. */
#define OPEN_MODE_OR_FAIL(flags, mode)                                                             \
    va_list arguments;                                                                             \
    va_start(arguments, flags);                                                                    \
    const mode_t mode = mode_of(flags, arguments);                                                 \
    va_end(arguments);                                                                             \
    if (fails(kOpen)) {                                                                            \
        errno = fault_errno;                                                                       \
        return -1;                                                                                 \
    }

int open(const char* path, int flags, ...) {
    static int (*real)(const char*, int, ...);
    if (!real) real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    OPEN_MODE_OR_FAIL(flags, mode)
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    static int (*real)(const char*, int, ...);
    if (!real) real = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open64");
    OPEN_MODE_OR_FAIL(flags, mode)
    return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    static int (*real)(int, const char*, int, ...);
    if (!real) real = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
    OPEN_MODE_OR_FAIL(flags, mode)
    return real(folder, path, flags, mode);
}
