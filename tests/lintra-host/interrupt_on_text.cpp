// Runs a program with its output on a pipe, passes the output on, and sends the program one
// SIGINT as soon as a given text appears in it: a Ctrl-C in the middle of a chosen step,
// without timing. Exits with the program's status (128 + signal when a signal ended it).
//   interrupt_on_text TEXT PROGRAM [ARGS...]

#include <csignal>
#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: interrupt_on_text TEXT PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    const std::string text = argv[1];
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        execv(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    close(fds[1]);
    std::string seen;
    bool sent = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        std::fwrite(buffer, 1, static_cast<std::size_t>(n), stdout);
        std::fflush(stdout);
        if (sent) continue;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find(text) != std::string::npos) {
            kill(child, SIGINT);
            sent = true;
            std::printf("\ninterrupt_on_text: sent SIGINT\n");
        }
    }
    close(fds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        std::perror("waitpid");
        return 2;
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
