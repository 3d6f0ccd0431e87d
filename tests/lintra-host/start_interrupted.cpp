// Starts a program with a Ctrl-C already pending: SIGINT is blocked and raised here, and
// both the mask and the pending signal survive exec. The program takes it as soon as it
// unblocks SIGINT, which makes an interrupted run repeatable without timing.
//   start_interrupted PROGRAM [ARGS...]

#include <csignal>
#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: start_interrupted PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0 || std::raise(SIGINT) != 0) {
        std::perror("start_interrupted");
        return 2;
    }
    execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 2;
}
