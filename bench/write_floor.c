/* The floor of a save-everything run: writes the files of a folder again, each as a save does
 * it and nothing more: into a temporary file beside the target, synced to the disk, then
 * renamed over the target.
 *
 *   write_floor [--sync-folder] SOURCE TARGET
 *
 * SOURCE holds the files (a folder written by `tracinor-export --all`); their bytes are read
 * first, then every file is written into TARGET under its own name. With --sync-folder, TARGET
 * is synced once after the last rename, which makes the renames durable. */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

struct File {
    char name[256];
    char* bytes;
    size_t size;
};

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

static int WriteFile(const char* folder, const struct File* file) {
    char target[4096], temp[4096];
    if (snprintf(target, sizeof target, "%s/%s", folder, file->name) >= (int)sizeof target ||
        snprintf(temp, sizeof temp, "%s/.floor-XXXXXX", folder) >= (int)sizeof temp) {
        errno = ENAMETOOLONG;
        return Fail("cannot create", file->name);
    }
    int fd = mkstemp(temp);
    if (fd < 0) return Fail("cannot create", temp);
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

int main(int argc, char** argv) {
    const int syncFolder = argc == 4 && strcmp(argv[1], "--sync-folder") == 0;
    if (argc != 3 + syncFolder) {
        fputs("usage: write_floor [--sync-folder] SOURCE TARGET\n", stderr);
        return 2;
    }
    argv += syncFolder;
    DIR* dir = opendir(argv[1]);
    if (!dir) return Fail("cannot open", argv[1]);
    struct File files[256];
    int count = 0;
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
    for (int i = 0; i < count; ++i)
        if (WriteFile(argv[2], &files[i]) != 0) return 1;
    if (syncFolder) {
        int folder = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 || fsync(folder) != 0) return Fail("cannot sync", argv[2]);
        close(folder);
    }
    return 0;
}
