#include "host/os/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "host/base/strings.h"

namespace host {

namespace {

// Fault of a path whose open failed; stat tells a FIFO that refused a non-blocking
// writer (ENXIO) from a missing file.
FileFault ClassifyFailedOpen(const std::filesystem::path& path, int error) {
    if (error == EISDIR) return FileFault::Folder;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return FileFault::Folder;
        if (!S_ISREG(info.st_mode)) return FileFault::NotRegular;
    }
    if (error == ENOENT || error == ENOTDIR) return FileFault::Missing;
    return FileFault::Failed;
}

// The files opened to read, each once; readers on several threads note them.
struct FilesRead {
    std::mutex mutex;
    std::vector<FileIdentity> files;
};

FilesRead& TheFilesRead() {
    static FilesRead filesRead;
    return filesRead;
}

void NoteFileRead(const FileIdentity& file) {
    FilesRead& read = TheFilesRead();
    std::lock_guard lock(read.mutex);
    if (std::find(read.files.begin(), read.files.end(), file) == read.files.end())
        read.files.push_back(file);
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

bool WasOpenedToRead(const FileIdentity& file) {
    FilesRead& read = TheFilesRead();
    std::lock_guard lock(read.mutex);
    return std::find(read.files.begin(), read.files.end(), file) != read.files.end();
}

void ForgetFilesOpenedToRead() {
    FilesRead& read = TheFilesRead();
    std::lock_guard lock(read.mutex);
    read.files.clear();
}

FileHandle::~FileHandle() {
    if (fd >= 0) ::close(fd);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) ::close(fd);
        fd = other.Release();
    }
    return *this;
}

int FileHandle::Release() {
    const int released = fd;
    fd = -1;
    return released;
}

FileHandle OpenRegularFile(const std::filesystem::path& path, int flags, FileFault& fault,
                           mode_t mode) {
    // O_NONBLOCK keeps the open from waiting for a FIFO's writer or reader; fstat then
    // judges the file actually opened, so nothing can swap it in between.
    FileHandle file(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode));
    if (!file) {
        const int error = errno;
        fault = ClassifyFailedOpen(path, error);
        errno = error;
        return {};
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        const int error = errno;
        fault = FileFault::Failed;
        errno = error;
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        fault = S_ISDIR(info.st_mode) ? FileFault::Folder : FileFault::NotRegular;
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return {};
    }
    const int status = ::fcntl(file.Get(), F_GETFL);
    if (status != -1) ::fcntl(file.Get(), F_SETFL, status & ~O_NONBLOCK);
    if ((flags & O_ACCMODE) != O_WRONLY) NoteFileRead({info.st_dev, info.st_ino});
    fault = FileFault::None;
    return file;
}

FileHandle OpenCappedFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                          std::uint64_t& size, FileFault& fault, std::string& why) {
    FileHandle file = OpenRegularFile(path, O_RDONLY, fault);
    if (!file) {
        why = DescribeFileFault(fault, maxBytes, errno);
        return {};
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        fault = FileFault::Failed;
        why = DescribeFileFault(fault, maxBytes, errno);
        return {};
    }
    size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) {
        fault = FileFault::TooLarge;
        why = DescribeFileFault(fault, maxBytes);
        return {};
    }
    fault = FileFault::None;
    return file;
}

FileFault ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                          std::string& bytes, std::string& why) {
    FileFault fault = FileFault::None;
    std::uint64_t size = 0;
    FileHandle file = OpenCappedFile(path, maxBytes, size, fault, why);
    if (!file) return fault;
    // The size is only a hint: the file may grow while it is read, so the cap holds for
    // what is read, one byte past it telling that there is more.
    std::string read;
    read.reserve(static_cast<std::size_t>(size));
    char chunk[65536];
    for (;;) {
        const std::uint64_t room = maxBytes + 1 - read.size();
        const std::size_t want =
            room < sizeof chunk ? static_cast<std::size_t>(room) : sizeof chunk;
        const ssize_t got = ::read(file.Get(), chunk, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            why = DescribeFileFault(FileFault::Failed, maxBytes, errno);
            return FileFault::Failed;
        }
        if (got == 0) break;
        read.append(chunk, static_cast<std::size_t>(got));
        if (read.size() > maxBytes) {
            why = DescribeFileFault(FileFault::TooLarge, maxBytes);
            return FileFault::TooLarge;
        }
    }
    bytes = std::move(read);
    return FileFault::None;
}

std::string DescribeFileFault(FileFault fault, std::uint64_t maxBytes, int error) {
    switch (fault) {
        case FileFault::None:
            return {};
        case FileFault::Missing:
            return "no such file";
        case FileFault::Folder:
            return "is a folder, not a file";
        case FileFault::NotRegular:
            return "is not a regular file";
        case FileFault::TooLarge:
            if (maxBytes % MiB == 0)
                return "is larger than " + std::to_string(maxBytes / MiB) + " MiB";
            return "is larger than " + std::to_string(maxBytes) + " bytes";
        case FileFault::Failed:
            return std::strerror(error);
    }
    return {};
}

}  // namespace host
