#include "host/plugin/elf_image_check.h"

#include <elf.h>

#include <cstdint>
#include <fstream>
#include <vector>

namespace host {
namespace {

// Whether [offset, offset + size) lies inside a file of fileSize bytes, without overflow.
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

template <typename T>
bool ReadTable(std::ifstream& in, std::uint64_t offset, std::size_t count, std::vector<T>& out) {
    out.resize(count);
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count * sizeof(T)));
    return static_cast<bool>(in);
}

}  // namespace

bool CheckElfImage(const std::filesystem::path& path, std::string& why) {
    std::error_code ec;
    const std::uint64_t fileSize = std::filesystem::file_size(path, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    Elf64_Ehdr header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) {
        why = in.is_open() ? "the file is shorter than an ELF header" : "the file cannot be read";
        return false;
    }
    if (header.e_ident[EI_MAG0] != ELFMAG0 || header.e_ident[EI_MAG1] != ELFMAG1 ||
        header.e_ident[EI_MAG2] != ELFMAG2 || header.e_ident[EI_MAG3] != ELFMAG3) {
        why = "the file is not an ELF library";
        return false;
    }
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_type != ET_DYN) {
        why = "the file is not a 64-bit little-endian shared library";
        return false;
    }
    const char* const cutShort = "the file is cut short: its headers place data past its end";
    if (header.e_phnum == 0 || header.e_phentsize != sizeof(Elf64_Phdr) ||
        !Inside(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr), fileSize)) {
        why = cutShort;
        return false;
    }
    std::vector<Elf64_Phdr> segments;
    if (!ReadTable(in, header.e_phoff, header.e_phnum, segments)) {
        why = "the file cannot be read";
        return false;
    }
    for (const Elf64_Phdr& segment : segments)
        if (!Inside(segment.p_offset, segment.p_filesz, fileSize)) {
            why = cutShort;
            return false;
        }
    // Counts beyond the header's 16 bits are kept in the first section; no library of
    // ours has that many.
    if (header.e_shoff == 0) return true;
    if (header.e_shnum == 0 || header.e_shentsize != sizeof(Elf64_Shdr) ||
        !Inside(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr), fileSize)) {
        why = cutShort;
        return false;
    }
    std::vector<Elf64_Shdr> sections;
    if (!ReadTable(in, header.e_shoff, header.e_shnum, sections)) {
        why = "the file cannot be read";
        return false;
    }
    for (const Elf64_Shdr& section : sections)
        if (section.sh_type != SHT_NOBITS &&
            !Inside(section.sh_offset, section.sh_size, fileSize)) {
            why = cutShort;
            return false;
        }
    return true;
}

}  // namespace host
