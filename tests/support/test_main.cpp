// The main of every test program. Each program gets a disk root of its own for the stand-in
// host, so that tests which never set one neither write into the user's own root nor meet
// the files of another test program (or shard) running at the same time.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class TemporaryHostRoot {
public:
    TemporaryHostRoot() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lintra-test-root-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        path = pattern;
        setenv("LINTRA_HOST_ROOT", pattern.c_str(), 1);
    }
    ~TemporaryHostRoot() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TemporaryHostRoot(const TemporaryHostRoot&) = delete;
    TemporaryHostRoot& operator=(const TemporaryHostRoot&) = delete;

    bool Made() const { return !path.empty(); }

private:
    std::filesystem::path path;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const TemporaryHostRoot root;
    if (!root.Made()) {
        std::fprintf(stderr, "cannot make a temporary root folder for the host\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
