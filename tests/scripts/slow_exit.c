/* Preloaded into the Unix processes of a wine-run test: the Unix side of a Wine process whose program is
 * exit_probe.exe takes 1.5 s to leave after its last thread ended, as a program tearing down OpenGL may on a
 * loaded machine. Wine's server kills such a process after half a second. */
#include <string.h>
#include <unistd.h>
#include <fcntl.h>

__attribute__((destructor)) static void slow_exit(void) {
    char name[4096] = {0};
    int fd = open("/proc/self/cmdline", O_RDONLY);
    if (fd < 0) return;
    ssize_t n = read(fd, name, sizeof name - 1);
    close(fd);
    if (n <= 0) return;
    size_t length = strlen(name);  /* the first argument: Wine names a process by its program */
    const char probe[] = "exit_probe.exe";
    if (length >= sizeof probe - 1 && strcmp(name + length - (sizeof probe - 1), probe) == 0) usleep(1500000);
}
