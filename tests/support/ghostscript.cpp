#include "tests/support/ghostscript.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ghostscript {
namespace {

// Set by the build: the full path of gs, or empty.
constexpr const char* Program = LNT4_GHOSTSCRIPT;

struct RunResult {
    bool started = false;
    int status = -1;     // the exit status; -1 when it did not exit normally
    std::string out;     // standard output
    std::string errors;  // standard error, or why it could not start
};

// Closes what it holds when it goes.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
    void Reset() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
};

// Runs gs with the arguments and collects both output streams. Both are read as they come,
// so a full pipe on one cannot stall the other.
RunResult Run(const std::vector<std::string>& arguments) {
    RunResult result;
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        result.errors = std::strerror(errno);
        return result;
    }
    Fd outRead{outPipe[0]}, outWrite{outPipe[1]};
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        result.errors = std::strerror(errno);
        return result;
    }
    Fd errRead{errPipe[0]}, errWrite{errPipe[1]};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.fd, STDERR_FILENO);
    std::vector<char*> argv;
    std::string program = Program;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    char* noEnvironment[] = {nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, Program, &actions, nullptr, argv.data(), noEnvironment);
    posix_spawn_file_actions_destroy(&actions);
    outWrite.Reset();
    errWrite.Reset();
    if (spawned != 0) {
        result.errors = std::string("cannot start ") + Program + ": " + std::strerror(spawned);
        return result;
    }
    result.started = true;

    pollfd fds[2] = {{outRead.fd, POLLIN, 0}, {errRead.fd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.errors};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return result;
}

// The options every run takes: no pause, no prompt, no file access beyond the one read.
std::vector<std::string> Options(const std::string& device) {
    return {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=" + device};
}

// "-f" makes the next argument a file to run even when it begins with "-".
void AddFile(std::vector<std::string>& arguments, const std::filesystem::path& file) {
    arguments.push_back("-f");
    arguments.push_back(file.string());
}

std::string Describe(const RunResult& run) {
    std::string text = run.status == -1 && run.started
                           ? "gs did not exit normally"
                           : "gs exit status " + std::to_string(run.status);
    if (!run.out.empty()) text += "\n" + run.out;
    if (!run.errors.empty()) text += "\n" + run.errors;
    return text;
}

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

bool ReadBoundingBox(const std::filesystem::path& eps, Box& box, std::string& error) {
    std::ifstream in(eps, std::ios::binary);
    if (!in) {
        error = "cannot read " + eps.string();
        return false;
    }
    const std::string key = "%%BoundingBox:";
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::istringstream values(line.substr(key.size()));
        if (values >> box.x0 >> box.y0 >> box.x1 >> box.y1 && box.x1 > box.x0 && box.y1 > box.y0)
            return true;
        break;
    }
    error = eps.string() + " has no usable %%BoundingBox line";
    return false;
}

bool DecodeGray(const std::string& png, GrayImage& image, std::string& error) {
    png_image decoder;
    std::memset(&decoder, 0, sizeof decoder);
    decoder.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&decoder, png.data(), png.size())) {
        error = std::string("gs wrote no PNG: ") + decoder.message;
        return false;
    }
    decoder.format = PNG_FORMAT_GRAY;
    GrayImage out;
    out.width = static_cast<int>(decoder.width);
    out.height = static_cast<int>(decoder.height);
    out.pixels.resize(PNG_IMAGE_SIZE(decoder));
    if (!png_image_finish_read(&decoder, nullptr, out.pixels.data(), 0, nullptr)) {
        error = std::string("gs wrote a broken PNG: ") + decoder.message;
        return false;
    }
    image = std::move(out);
    return true;
}

}  // namespace

bool Available() {
    return *Program != 0;
}

const char* MissingText() {
    return "Ghostscript (gs) was not found when the build was configured: install the "
           "package ghostscript (tools/install-deps) and configure again";
}

::testing::AssertionResult OpensWithoutError(const std::filesystem::path& file) {
    if (!Available()) return ::testing::AssertionSuccess();
    std::vector<std::string> arguments = Options("nullpage");
    AddFile(arguments, file);
    const RunResult run = Run(arguments);
    if (run.started && run.status == 0 && run.out.empty() && run.errors.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << file.string() << " does not open cleanly: " << Describe(run);
}

bool Rasterise(const std::filesystem::path& eps, int width, int height, GrayImage& image,
               std::string& error) {
    if (!Available()) {
        error = MissingText();
        return false;
    }
    if (width <= 0 || height <= 0) {
        error = "the picture needs a size";
        return false;
    }
    Box box;
    if (!ReadBoundingBox(eps, box, error)) return false;
    // The page is the bounding box in points (1/72 inch); the resolution maps it onto the
    // pixels on each axis.
    char resolution[64];
    std::snprintf(resolution, sizeof resolution, "-r%.6fx%.6f", 72.0 * width / (box.x1 - box.x0),
                  72.0 * height / (box.y1 - box.y0));
    std::vector<std::string> arguments = Options("pnggray");
    // The picture goes to standard output and the messages to standard error, so no output
    // path reaches Ghostscript's own file-name syntax.
    arguments.insert(arguments.end(),
                     {"-dEPSCrop", resolution, "-sstdout=%stderr", "-sOutputFile=-"});
    AddFile(arguments, eps);
    const RunResult run = Run(arguments);
    if (!run.started || run.status != 0) {
        error = eps.string() + " cannot be rasterised: " + Describe(run);
        return false;
    }
    if (!DecodeGray(run.out, image, error)) return false;
    if (image.width != width || image.height != height) {
        error = eps.string() + " rasterised to " + std::to_string(image.width) + " x " +
                std::to_string(image.height) + ", not " + std::to_string(width) + " x " +
                std::to_string(height);
        return false;
    }
    return true;
}

}  // namespace ghostscript
