// lnt4_eps_check FILE...: whether Ghostscript opens each file without an error, for the
// CTest checks of files that programs write. Exit status 0 when every file opens cleanly,
// 1 when one does not (each said on stderr), 77 (CTest's skip) without Ghostscript.

#include <cstdio>

#include "tests/support/ghostscript.h"

int main(int argc, char** argv) {
    if (!ghostscript::Available()) {
        std::fprintf(stderr, "lnt4_eps_check: %s\n", ghostscript::MissingText());
        return 77;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: lnt4_eps_check FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const ::testing::AssertionResult opened = ghostscript::OpensWithoutError(argv[i]);
        if (!opened) {
            std::fprintf(stderr, "lnt4_eps_check: %s\n", opened.message());
            status = 1;
        }
    }
    return status;
}
