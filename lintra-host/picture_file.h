#pragma once
// The rendered picture's file. The picture goes to a temporary file beside the output path
// and is renamed into place only when the run has succeeded, so a failed or interrupted run
// leaves the output path as it found it and never removes a path it did not create.
// The main picture and the render elements' pictures are put in place together, or none.
// A scene file that save writes goes the same way, and so do the files the plug-in writes
// for the run (vector files, line settings files).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include <sys/types.h>

class Bitmap;

namespace lintrahost {

class PictureFile {
public:
    // Checks the output path and creates the temporary file (a new name in the output's
    // folder, created exclusively), which a second Ctrl-C removes. Refuses an output path
    // that exists and is not a regular file (a folder, a device, a pipe, a symbolic link):
    // the rename would replace it. Null with a message on failure; nothing is touched then.
    static std::unique_ptr<PictureFile> Create(const std::filesystem::path& output,
                                               std::string& error);
    // Removes the temporary file unless it went into place.
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // Writes the bitmap as a PNG into the temporary file, to the disk, and closes it. Once.
    // The PNG is encoded on threadCount threads (0: the processor count).
    bool Write(const Bitmap& bitmap, std::string& error, int threadCount = 0);
    // Writes the bytes as they are (a saved scene) the same way, instead of Write.
    bool WriteBytes(std::span<const std::uint8_t> bytes, std::string& error);

    // The path the file is put at.
    const std::filesystem::path& Output() const { return output; }
    // The temporary file, for a writer that puts its own complete file there by a rename
    // (the plug-in's vector and line settings files) instead of Write.
    const std::filesystem::path& Temporary() const { return temporary; }
    // Whether such a writer replaced the temporary file; it then counts as written. Once,
    // instead of Write.
    bool AdoptReplacedTemporary();

    enum class Outcome { Published, Interrupted, Failed };
    // Renames the written file onto the output path unless a Ctrl-C came first. Ctrl-C is
    // held back in the calling thread from the look at the flag to the rename, so one that
    // comes later counts as after success.
    Outcome PublishUnlessInterrupted(std::string& error);
    // The same for several pictures at once: each is checked before any is renamed.
    static Outcome PublishAllUnlessInterrupted(std::span<PictureFile* const> pictures,
                                               std::string& error);

private:
    PictureFile(std::filesystem::path output, std::filesystem::path temporary, std::FILE* stream,
                int killSlot);
    // Runs `write` on the stream, then flushes it to the disk and closes it.
    bool WriteWith(const std::function<bool(std::FILE*, std::string&)>& write, std::string& error);

    std::filesystem::path output;
    std::filesystem::path temporary;
    std::FILE* stream;     // open until Write closes it
    int killSlot;          // the name a second Ctrl-C removes
    dev_t madeDevice = 0;  // the temporary file as made, to tell it from a replacement
    ino_t madeInode = 0;
    bool written = false;
    bool published = false;
};

}  // namespace lintrahost
