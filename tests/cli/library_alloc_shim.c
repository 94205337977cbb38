// SPDX-License-Identifier: GPL-3.0-or-later
/* A preloaded library that makes the workbook library's own allocations fail, for the memory
 * tests: memory that runs out where libxlsxwriter asks for it, the allocations it does not all
 * check.
 *
 * TRACINOR_LIBRARY_ALLOCATION=N fails every malloc, calloc and realloc that libxlsxwriter's own
 * code makes, from the N-th on (from 1), in the process and in the processes it forks (which go
 * on from the count of the moment they were forked). Every other allocation goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static long failing_from = -1;
static long made;
static uintptr_t library_start, library_end; /* libxlsxwriter's code */

static void* (*real_malloc)(size_t);
static void* (*real_calloc)(size_t, size_t);
static void* (*real_realloc)(void*, size_t);
static void (*real_free)(void*);

/* What the loader asks for while the real functions are being looked up. */
static char early[4096] __attribute__((aligned(16)));
static size_t early_used;
static int resolving;

static void* early_allocation(size_t size) {
    size = (size + 15) & ~(size_t)15;
    if (early_used + size > sizeof early) return NULL;
    void* p = early + early_used;
    early_used += size;
    return p;
}

static int is_early(const void* p) {
    return (const char*)p >= early && (const char*)p < early + sizeof early;
}

static void resolve(void) {
    if (real_free || resolving) return;
    resolving = 1;
    real_malloc = (void* (*)(size_t))dlsym(RTLD_NEXT, "malloc");
    real_calloc = (void* (*)(size_t, size_t))dlsym(RTLD_NEXT, "calloc");
    real_realloc = (void* (*)(void*, size_t))dlsym(RTLD_NEXT, "realloc");
    real_free = (void (*)(void*))dlsym(RTLD_NEXT, "free");
    resolving = 0;
}

static int find_library(struct dl_phdr_info* info, size_t size, void* data) {
    (void)size;
    (void)data;
    if (!info->dlpi_name || !strstr(info->dlpi_name, "libxlsxwriter")) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)* segment = &info->dlpi_phdr[i];
        if (segment->p_type != PT_LOAD || !(segment->p_flags & PF_X)) continue;
        library_start = info->dlpi_addr + segment->p_vaddr;
        library_end = library_start + segment->p_memsz;
    }
    return 1;
}

__attribute__((constructor)) static void read_limit(void) {
    resolve();
    const char* from = getenv("TRACINOR_LIBRARY_ALLOCATION");
    if (!from) return;
    dl_iterate_phdr(find_library, NULL);
    failing_from = strtol(from, NULL, 10);
}

/* True when the allocation asked for from `caller` is to fail. */
static int fails(const void* caller) {
    const uintptr_t at = (uintptr_t)caller;
    if (failing_from <= 0 || at < library_start || at >= library_end) return 0;
    return __atomic_add_fetch(&made, 1, __ATOMIC_SEQ_CST) >= failing_from;
}

void* malloc(size_t size) {
    resolve();
    if (!real_malloc) return early_allocation(size);
    if (fails(__builtin_return_address(0))) {
        errno = ENOMEM;
        return NULL;
    }
    return real_malloc(size);
}

void* calloc(size_t count, size_t size) {
    resolve();
    if (!real_calloc) return early_allocation(count * size); /* zero: static */
    if (fails(__builtin_return_address(0))) {
        errno = ENOMEM;
        return NULL;
    }
    return real_calloc(count, size);
}

void* realloc(void* p, size_t size) {
    resolve();
    if (is_early(p)) {
        void* moved = malloc(size);
        if (moved) memcpy(moved, p, size);
        return moved;
    }
    if (fails(__builtin_return_address(0))) {
        errno = ENOMEM;
        return NULL;
    }
    return real_realloc(p, size);
}

void free(void* p) {
    if (!p || is_early(p)) return;
    resolve();
    real_free(p);
}
