#pragma once
// Opening and reading files that come from outside (settings, scene descriptions, meshes).
// Only regular files pass: a folder, FIFO, socket or device is refused without blocking on
// it, and a whole-file read stops at a cap, so neither /dev/zero nor a file that keeps
// growing can fill memory.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace host {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// Caps far above any real file of each kind.
constexpr std::uint64_t ProfileFileMaxBytes = 4 * MiB;  // the profile API's ini files
constexpr std::uint64_t SceneDescriptionMaxBytes = 16 * MiB;
constexpr std::uint64_t ObjFileMaxBytes = 1024 * MiB;
constexpr std::uint64_t MtlFileMaxBytes = 16 * MiB;

enum class FileFault {
    None,
    Missing,     // nothing at the path, or a folder on the way is missing
    Folder,      // a folder stands at the path
    NotRegular,  // a FIFO, socket or device
    TooLarge,    // over the reader's cap
    Failed,      // the system refused or failed (permission, I/O error)
};

// Owns one file descriptor.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd(fd) {}
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept : fd(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int Get() const { return fd; }
    explicit operator bool() const { return fd >= 0; }
    // Hands the descriptor over to the caller.
    int Release();

private:
    int fd = -1;
};

// A file by what it is on the machine, whatever path reached it: a link, another spelling
// or a second hard link gives the same identity.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of what the path names, links followed; none when nothing is there.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// Every regular file OpenRegularFile opens to read is noted, so that a host program can
// refuse to write over a file its run has read (a scene, a mesh, a settings file).
bool WasOpenedToRead(const FileIdentity& file);
// Forgets the files read so far.
void ForgetFilesOpenedToRead();

// open(2) with `flags` (O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, ...) that answers a
// descriptor only for a regular file. The open itself never waits for a FIFO's other end.
// On failure answers an empty handle with `fault` set and errno kept from the system
// (EISDIR for a folder, EINVAL for another kind of file).
FileHandle OpenRegularFile(const std::filesystem::path& path, int flags, FileFault& fault,
                           mode_t mode = 0666);

// Opens a regular file to read, refusing one whose size is above maxBytes: the descriptor
// and the size it has now, or an empty handle with the fault and its reason text in `why`.
FileHandle OpenCappedFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                          std::uint64_t& size, FileFault& fault, std::string& why);

// Reads the whole regular file, at most maxBytes of it. On failure answers the fault, leaves
// `bytes` unchanged and sets `why` to the reason without the file's name ("no such file",
// "is a folder", "is not a regular file", "is larger than 16 MiB", the system's reason).
FileFault ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                          std::string& bytes, std::string& why);

// The reason text of ReadRegularFile for a fault; `error` is the errno of a Failed one.
std::string DescribeFileFault(FileFault fault, std::uint64_t maxBytes, int error = 0);

}  // namespace host
