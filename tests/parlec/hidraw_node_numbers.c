/* Loaded beside umockdev's preload library: umockdev stands in for a hidraw
 * node with a pseudo-terminal, whose device number hidapi's fstat() then
 * sees, and by which it looks the device up in sysfs. This gives such a node
 * the device number in HIDRAW_NODE_NUMBER ("246:0"), the one the testbed's
 * sysfs gives the hidraw device, so that hidapi finds the device's strings
 * where the kernel would put them. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

static const char kPseudoTerminals[] = "/dev/pts/";

int fstat(int fd, struct stat* status) {
    static int (*system_fstat)(int, struct stat*);
    if (system_fstat == NULL) {
        /* The form POSIX gives for taking a function from dlsym. */
        *(void**)(&system_fstat) = dlsym(RTLD_NEXT, "fstat");
    }
    const int result = system_fstat(fd, status);
    const char* number = getenv("HIDRAW_NODE_NUMBER");
    if (result != 0 || number == NULL || !S_ISCHR(status->st_mode)) {
        return result;
    }
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) {
        return result;
    }
    target[length] = 0;
    unsigned major_number = 0;
    unsigned minor_number = 0;
    if (strncmp(target, kPseudoTerminals, sizeof kPseudoTerminals - 1) == 0 &&
        sscanf(number, "%u:%u", &major_number, &minor_number) == 2) {
        status->st_rdev = makedev(major_number, minor_number);
    }
    return result;
}
