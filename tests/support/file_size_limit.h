#pragma once
// A cap on the size of the files this process writes, for tests of writes that stop part way
// as on a full disk.

#include <sys/resource.h>

#include <csignal>

// While it lives, no file of this process grows past `bytes`. SIGXFSZ is ignored meanwhile,
// so a write past the cap fails with EFBIG ("File too large") instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : previousHandler(std::signal(SIGXFSZ, SIG_IGN)) {
        if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return;
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        applied = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        if (applied) setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the system refused the cap: a write would not stop where the test expects.
    bool Applied() const { return applied; }

private:
    void (*previousHandler)(int);
    rlimit saved{};
    bool applied = false;
};
