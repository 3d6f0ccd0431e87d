#include "host/os/text_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "host/os/file_system.h"
#include "host/os/regular_file.h"

namespace {

// The real file behind a text-mode stream; stdio buffers on both sides.
struct TextCookie {
    FILE* file = nullptr;
};

ssize_t WriteText(void* cookie, const char* data, size_t size) {
    FILE* file = static_cast<TextCookie*>(cookie)->file;
    char chunk[1024];
    std::size_t used = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (used + 2 > sizeof chunk) {
            if (std::fwrite(chunk, 1, used, file) != used) return 0;
            used = 0;
        }
        if (data[i] == '\n') chunk[used++] = '\r';
        chunk[used++] = data[i];
    }
    if (used > 0 && std::fwrite(chunk, 1, used, file) != used) return 0;
    return static_cast<ssize_t>(size);
}

ssize_t ReadText(void* cookie, char* data, size_t size) {
    FILE* file = static_cast<TextCookie*>(cookie)->file;
    std::size_t n = 0;
    while (n < size) {
        int c = std::getc(file);
        if (c == EOF) break;
        if (c == '\r') {
            int next = std::getc(file);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, file);
            }
        }
        data[n++] = static_cast<char>(c);
    }
    if (n == 0 && std::ferror(file)) return -1;
    return static_cast<ssize_t>(n);
}

int CloseText(void* cookie) {
    // The stream owns its cookie from _wfopen on; closing the stream frees it.
    std::unique_ptr<TextCookie> text(static_cast<TextCookie*>(cookie));
    return std::fclose(text->file) == 0 ? 0 : EOF;
}

}  // namespace

FILE* _wfopen(const wchar_t* path, const wchar_t* mode) {
    if (!path || !mode || !*path) {
        errno = EINVAL;
        return nullptr;
    }
    const wchar_t access = mode[0];
    if (access != L'r' && access != L'w' && access != L'a') {
        errno = EINVAL;
        return nullptr;
    }
    bool binary = false;
    bool update = false;
    bool exclusive = false;
    for (const wchar_t* m = mode + 1; *m; ++m) {
        switch (*m) {
            case L'b':
                binary = true;
                break;
            case L't':
                binary = false;
                break;
            case L'+':
                update = true;
                break;
            case L'x':
                exclusive = true;
                break;
            default:
                errno = EINVAL;
                return nullptr;
        }
    }
    // A text stream that is read and written would need CR LF handling in seeks too.
    if ((update && !binary) || (exclusive && access != L'w')) {
        errno = EINVAL;
        return nullptr;
    }
    std::string realMode(1, static_cast<char>(access));
    if (update) realMode += '+';
    realMode += 'b';
    int flags = update ? O_RDWR : (access == L'r' ? O_RDONLY : O_WRONLY);
    if (access == L'w') flags |= O_CREAT | O_TRUNC;
    if (exclusive) flags |= O_EXCL;
    if (access == L'a') flags |= O_CREAT | O_APPEND;

    // Windows opens nothing but files by name: a folder (or, here, a FIFO or device below
    // the root) fails with EACCES instead of blocking or reading forever.
    host::FileFault fault = host::FileFault::None;
    host::FileHandle handle = host::OpenRegularFile(host::MapPath(path), flags, fault);
    if (!handle) {
        if (fault == host::FileFault::Folder || fault == host::FileFault::NotRegular)
            errno = EACCES;
        return nullptr;
    }
    FILE* file = fdopen(handle.Get(), realMode.c_str());
    if (!file) return nullptr;
    handle.Release();
    if (binary) return file;

    auto cookie = std::make_unique<TextCookie>(TextCookie{file});
    cookie_io_functions_t io{};
    if (access == L'r') {
        io.read = ReadText;
    } else {
        io.write = WriteText;
    }
    io.close = CloseText;
    FILE* stream =
        fopencookie(cookie.get(), access == L'r' ? "r" : (access == L'w' ? "w" : "a"), io);
    if (!stream) {
        int error = errno;
        std::fclose(file);
        errno = error;
        return nullptr;
    }
    cookie.release();
    return stream;
}
