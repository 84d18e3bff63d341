/* The floor for a folder scan: a plain C readdir, a filter on the ".wav"
 * ending (any letter case, hidden names left out) and a sort that ignores
 * letter case. Prints the time the scan took, in microseconds, and the
 * number of names.  Usage: scan_floor FOLDER */

#define _GNU_SOURCE
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

static int by_name(const void *a, const void *b)
{
    return strcasecmp(*(char *const *)a, *(char *const *)b);
}

static double now_us(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const double start = now_us();
    DIR *dir = opendir(argv[1]);
    if (!dir) {
        perror(argv[1]);
        return 1;
    }
    size_t count = 0, capacity = 1024;
    char **names = malloc(capacity * sizeof *names);
    struct dirent *entry;
    while ((entry = readdir(dir)) != NULL) {
        const char *name = entry->d_name;
        const size_t length = strlen(name);
        if (name[0] == '.' || length < 4 || strcasecmp(name + length - 4, ".wav") != 0)
            continue;
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
            continue;
        if (count == capacity) {
            capacity *= 2;
            names = realloc(names, capacity * sizeof *names);
        }
        names[count++] = strdup(name);
    }
    closedir(dir);
    qsort(names, count, sizeof *names, by_name);
    const double elapsed = now_us() - start;
    printf("%.0f %zu\n", elapsed, count);
    for (size_t i = 0; i < count; ++i)
        free(names[i]);
    free(names);
    return 0;
}
