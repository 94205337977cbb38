// SPDX-License-Identifier: GPL-3.0-or-later
/* The floor of a save-everything run: writes the files of a folder again, each as a save of
 * `tracinor-export --all` does it and nothing more, on as many threads as --all runs its saves:
 * each thread takes the next file, writes it into a temporary file beside its target (with the
 * mode a created file gets), syncs it to the disk and renames it over the target; once every
 * file is in place, TARGET is synced once, which makes the renames durable.
 *
 *   write_floor [--threads N] SOURCE TARGET
 *
 * SOURCE holds the files (a folder written by `tracinor-export --all`); their bytes are read
 * first, then written into TARGET under their own names. N is by default the number of threads
 * of --all's saves: the processors online, 4 at most. */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

struct File {
    char name[256];
    char* bytes;
    size_t size;
};

static struct File files[256];
static int count = 0;
static int next = 0; /* the next file to write, taken atomically */
static int failed = 0;
static const char* target_folder;
static mode_t created_mode;

static int Fail(const char* what, const char* path) {
    fprintf(stderr, "write_floor: %s %s: %s\n", what, path, strerror(errno));
    return 1;
}

static int ReadFile(const char* path, struct File* file) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail("cannot open", path);
    struct stat st;
    if (fstat(fd, &st) != 0) return Fail("cannot read", path);
    file->size = (size_t)st.st_size;
    file->bytes = malloc(file->size ? file->size : 1);
    size_t done = 0;
    while (done < file->size) {
        ssize_t n = read(fd, file->bytes + done, file->size - done);
        if (n <= 0) return Fail("cannot read", path);
        done += (size_t)n;
    }
    close(fd);
    return 0;
}

static int WriteFile(const struct File* file) {
    char target[4096], temp[4096];
    if (snprintf(target, sizeof target, "%s/%s", target_folder, file->name) >= (int)sizeof target ||
        snprintf(temp, sizeof temp, "%s/.floor-XXXXXX", target_folder) >= (int)sizeof temp) {
        errno = ENAMETOOLONG;
        return Fail("cannot create", file->name);
    }
    int fd = mkstemp(temp);
    if (fd < 0) return Fail("cannot create", temp);
    if (fchmod(fd, created_mode) != 0) return Fail("cannot create", temp);
    size_t done = 0;
    while (done < file->size) {
        ssize_t n = write(fd, file->bytes + done, file->size - done);
        if (n <= 0) return Fail("cannot write", temp);
        done += (size_t)n;
    }
    if (fsync(fd) != 0) return Fail("cannot sync", temp);
    if (close(fd) != 0) return Fail("cannot close", temp);
    if (rename(temp, target) != 0) return Fail("cannot rename", temp);
    return 0;
}

static void* Work(void* unused) {
    (void)unused;
    for (int i; (i = __atomic_fetch_add(&next, 1, __ATOMIC_RELAXED)) < count;)
        if (WriteFile(&files[i]) != 0) __atomic_store_n(&failed, 1, __ATOMIC_RELAXED);
    return NULL;
}

int main(int argc, char** argv) {
    int threads = get_nprocs();
    if (threads > 4) threads = 4;
    if (threads < 1) threads = 1;
    if (argc == 5 && strcmp(argv[1], "--threads") == 0) {
        threads = atoi(argv[2]);
        argc -= 2;
        argv += 2;
    }
    if (argc != 3 || threads < 1) {
        fputs("usage: write_floor [--threads N] SOURCE TARGET\n", stderr);
        return 2;
    }
    const mode_t mask = umask(0);
    umask(mask);
    created_mode = 0666 & ~mask;
    target_folder = argv[2];
    DIR* dir = opendir(argv[1]);
    if (!dir) return Fail("cannot open", argv[1]);
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL && count < 256) {
        char path[4096];
        struct stat st;
        if (snprintf(path, sizeof path, "%s/%s", argv[1], entry->d_name) >= (int)sizeof path)
            continue;
        if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) continue;
        snprintf(files[count].name, sizeof files[count].name, "%s", entry->d_name);
        if (ReadFile(path, &files[count]) != 0) return 1;
        ++count;
    }
    closedir(dir);
    if (threads > count) threads = count > 0 ? count : 1;
    pthread_t ids[64];
    if (threads > 64) threads = 64;
    int started = 0;
    while (started < threads && pthread_create(&ids[started], NULL, Work, NULL) == 0)
        ++started;
    if (started == 0) Work(NULL);
    for (int i = 0; i < started; ++i)
        pthread_join(ids[i], NULL);
    if (failed) return 1;
    int folder = open(target_folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || fsync(folder) != 0) return Fail("cannot sync", target_folder);
    close(folder);
    return 0;
}
