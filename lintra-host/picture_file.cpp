#include "lintra-host/picture_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lintra-host/interrupt.h"
#include "lintra-host/png_writer.h"

namespace fs = std::filesystem;

namespace lintrahost {
namespace {

std::string CannotWrite(const fs::path& output, const std::string& why) {
    return "cannot write " + output.string() + ": " + why;
}

// What stands at a path, the path itself, as a message names it.
const char* KindText(fs::file_type type) {
    switch (type) {
        case fs::file_type::directory:
            return "a folder";
        case fs::file_type::symlink:
            return "a link";
        case fs::file_type::fifo:
            return "a named pipe";
        case fs::file_type::character:
        case fs::file_type::block:
            return "a device";
        case fs::file_type::socket:
            return "a socket";
        default:
            return "not a regular file";
    }
}

// A new file or a regular one may be replaced by the rename; anything else is left alone.
bool IsReplaceable(const fs::path& output, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(output, ec);
    if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular) {
        return true;
    }
    const std::string kind = KindText(status.type());
    error = ec ? CannotWrite(output, ec.message())
               : output.string() + " is " + kind +
                     (kind.starts_with("not") ? "" : ", not a regular file") +
                     "; an output goes only to a new or a regular file";
    return false;
}

// Creates a file of a new name in `folder`; -1 with errno set when it cannot.
int CreateUnique(const fs::path& folder, fs::path& path) {
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".lintra-host-%08x.tmp", static_cast<unsigned>(random()));
        path = folder / name;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

PictureFile::PictureFile(fs::path output, fs::path temporary, std::FILE* stream, int killSlot)
    : output(std::move(output)),
      temporary(std::move(temporary)),
      stream(stream),
      killSlot(killSlot) {}

std::unique_ptr<PictureFile> PictureFile::Create(const fs::path& output, std::string& error) {
    if (output.empty() || !output.has_filename()) {
        error = CannotWrite(output, "it names a folder, not a file");
        return nullptr;
    }
    if (!IsReplaceable(output, error)) return nullptr;
    const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
    fs::path temporary;
    // No Ctrl-C between making the file and handing its name to the handler.
    DeferInterrupt hold;
    const int fd = CreateUnique(folder, temporary);
    if (fd < 0) {
        const int why = errno;
        std::error_code ec;
        // Some folders exist and still make no files (/proc answers ENOENT).
        error = CannotWrite(output, why == ENOENT && !fs::is_directory(folder, ec)
                                        ? "the folder " + folder.string() + " does not exist"
                                        : "the folder " + folder.string() +
                                              " takes no new file: " + std::strerror(why));
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, "wb");
    struct stat made {};
    const bool identified = stream && fstat(fd, &made) == 0;
    const bool fits = temporary.native().size() < MaxPathToRemoveOnKill;
    const int killSlot = identified && fits ? KeepFileToRemoveOnKill(temporary) : -1;
    if (killSlot < 0) {
        error = CannotWrite(
            output, !stream || !identified ? std::string(std::strerror(errno))
                    : !fits
                        ? "the path is too long: with the temporary file's name it takes " +
                              std::to_string(temporary.native().size()) + " bytes, at most " +
                              std::to_string(MaxPathToRemoveOnKill - 1)
                        : "too many output files: at most " +
                              std::to_string(MaxFilesToRemoveOnKill) + " are written in one run");
        if (stream) {
            std::fclose(stream);
        } else {
            close(fd);
        }
        unlink(temporary.c_str());
        return nullptr;
    }
    auto picture =
        std::unique_ptr<PictureFile>(new PictureFile(output, temporary, stream, killSlot));
    picture->madeDevice = made.st_dev;
    picture->madeInode = made.st_ino;
    return picture;
}

PictureFile::~PictureFile() {
    if (stream) std::fclose(stream);
    if (published) return;
    DeferInterrupt hold;
    ReleaseFileToRemoveOnKill(killSlot);
    unlink(temporary.c_str());
}

bool PictureFile::Write(const Bitmap& bitmap, std::string& error, int threadCount) {
    return WriteWith(
        [&](std::FILE* to, std::string& why) { return WritePng(to, bitmap, why, threadCount); },
        error);
}

bool PictureFile::WriteBytes(std::span<const std::uint8_t> bytes, std::string& error) {
    return WriteWith(
        [&](std::FILE* to, std::string&) {
            return std::fwrite(bytes.data(), 1, bytes.size(), to) == bytes.size();
        },
        error);
}

bool PictureFile::WriteWith(const std::function<bool(std::FILE*, std::string&)>& write,
                            std::string& error) {
    if (!stream) {
        error = CannotWrite(output, "the picture was written already");
        return false;
    }
    std::string why;
    errno = 0;
    bool ok = write(stream, why);
    // A failed write of the stream says more than the writer's own message.
    if (!ok && std::ferror(stream) && errno != 0) why = std::strerror(errno);
    // Buffered bytes fail only now on a full disk, so each step is checked.
    if (ok && (std::fflush(stream) != 0 || fsync(fileno(stream)) != 0)) {
        ok = false;
        why = std::strerror(errno);
    }
    if (std::fclose(stream) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    stream = nullptr;
    if (!ok) error = CannotWrite(output, why);
    written = ok;
    return ok;
}

bool PictureFile::AdoptReplacedTemporary() {
    if (!stream) return false;
    struct stat now {};
    // The made file is still open here, so its inode cannot have gone to the new one.
    const bool replaced = lstat(temporary.c_str(), &now) == 0 && S_ISREG(now.st_mode) &&
                          (now.st_dev != madeDevice || now.st_ino != madeInode);
    std::fclose(stream);
    stream = nullptr;
    written = replaced;
    return replaced;
}

PictureFile::Outcome PictureFile::PublishUnlessInterrupted(std::string& error) {
    PictureFile* self = this;
    return PublishAllUnlessInterrupted(std::span(&self, 1), error);
}

PictureFile::Outcome PictureFile::PublishAllUnlessInterrupted(
    std::span<PictureFile* const> pictures, std::string& error) {
    for (const PictureFile* picture : pictures) {
        if (!picture->written) {
            error = CannotWrite(picture->output, "no picture was written");
            return Outcome::Failed;
        }
    }
    DeferInterrupt hold;
    if (Interrupted()) return Outcome::Interrupted;
    // Looked at again: the paths may have changed during the render.
    for (const PictureFile* picture : pictures)
        if (!IsReplaceable(picture->output, error)) return Outcome::Failed;
    for (PictureFile* picture : pictures) {
        if (std::rename(picture->temporary.c_str(), picture->output.c_str()) != 0) {
            error = CannotWrite(picture->output, std::strerror(errno));
            return Outcome::Failed;
        }
        picture->published = true;
        ReleaseFileToRemoveOnKill(picture->killSlot);
    }
    return Outcome::Published;
}

}  // namespace lintrahost
