// exit_probe CODE [ARGUMENTS...]: prints each argument on a line of its own and ends with CODE;
// exit_probe wait [NAME]: waits until it is killed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "wait") == 0) {
        std::printf("waiting\n");
        std::fflush(stdout);
        Sleep(INFINITE);
    }
    for (int i = 2; i < argc; ++i) std::printf("[%s]\n", argv[i]);
    std::fflush(stdout);
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
