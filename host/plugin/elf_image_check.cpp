#include "host/plugin/elf_image_check.h"

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace host {
namespace {

// The loader maps whole pages; a segment's place in the file and in memory agree modulo one.
constexpr std::uint64_t PageBytes = 4096;

const char* const CutShort = "the file is cut short: its headers place data past its end";
const char* const ProtectsOrReads = "a segment the loader protects or reads";

// Whether [offset, offset + size) lies inside [0, limit), without overflow.
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t limit) {
    return offset <= limit && size <= limit - offset;
}

// Thrown by the checks below with the reason; caught once, by CheckElfImage.
struct Damaged {
    std::string why;
};

[[noreturn]] void Fail(const std::string& what) {
    throw Damaged{"the file is damaged: " + what};
}

// What the loader trusts in a library once it has mapped it: the program headers say where
// each part goes, the dynamic segment where the tables are, and the tables (hash, symbols,
// strings, relocations, versions) are read and followed without bounds of their own. A
// changed byte in any of them sends the loader outside the mapping. Each is checked here
// against the file, through the segments the loader maps, before the loader sees it.
class ElfImage {
public:
    explicit ElfImage(std::span<const unsigned char> bytes) : file(bytes) {}

    void Check() {
        CheckHeader();
        CheckSegments();
        CheckDynamic();
        CheckHashAndSymbols();
        CheckRelocations();
        CheckVersions();
        CheckSections();
    }

private:
    template <typename T>
    T At(std::uint64_t offset) const {
        T value;
        std::memcpy(&value, file.data() + offset, sizeof value);
        return value;
    }

    void CheckHeader() {
        if (file.size() < sizeof(Elf64_Ehdr))
            throw Damaged{"the file is shorter than an ELF header"};
        header = At<Elf64_Ehdr>(0);
        if (header.e_ident[EI_MAG0] != ELFMAG0 || header.e_ident[EI_MAG1] != ELFMAG1 ||
            header.e_ident[EI_MAG2] != ELFMAG2 || header.e_ident[EI_MAG3] != ELFMAG3)
            throw Damaged{"the file is not an ELF library"};
        if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
            header.e_type != ET_DYN)
            throw Damaged{"the file is not a 64-bit little-endian shared library"};
        if (header.e_phnum == 0 || header.e_phentsize != sizeof(Elf64_Phdr) ||
            !Inside(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr),
                    file.size()))
            throw Damaged{CutShort};
        for (int i = 0; i < header.e_phnum; ++i)
            segments.push_back(At<Elf64_Phdr>(header.e_phoff + i * sizeof(Elf64_Phdr)));
    }

    void CheckSegments() {
        for (const Elf64_Phdr& s : segments)
            if (!Inside(s.p_offset, s.p_filesz, file.size())) throw Damaged{CutShort};
        for (const Elf64_Phdr& s : segments) {
            if (s.p_type != PT_LOAD) continue;
            // The loader reserves the span of the first to the last and maps each at its place.
            // Zeroing past the file's part takes a writable segment: the loader makes a
            // read-only one writable for it, and would wipe code.
            if (s.p_filesz > s.p_memsz || s.p_vaddr + s.p_memsz < s.p_vaddr ||
                (s.p_vaddr - s.p_offset) % PageBytes != 0 ||
                (!(s.p_flags & PF_W) && s.p_filesz != s.p_memsz))
                Fail("a loaded segment's sizes or place do not fit together");
            if (!loads.empty() && s.p_vaddr < loads.back().p_vaddr + loads.back().p_memsz)
                Fail("its loaded segments are out of order or overlap");
            loads.push_back(s);
        }
        if (loads.empty()) Fail("it has no loaded segment");
        for (const Elf64_Phdr& s : segments) {
            switch (s.p_type) {
                case PT_DYNAMIC:
                case PT_PHDR:
                case PT_NOTE:
                case PT_GNU_PROPERTY:
                case PT_INTERP:
                    // Read from memory as the file holds them.
                    InFile(s.p_vaddr, s.p_filesz, "a segment the loader reads");
                    if (s.p_filesz != s.p_memsz || FileOffset(s.p_vaddr) != s.p_offset)
                        Fail("a segment the loader reads is not where the file holds it");
                    break;
                case PT_TLS:
                    if (s.p_filesz > s.p_memsz || (s.p_align & (s.p_align - 1)) != 0)
                        Fail("its thread-local segment is malformed");
                    InFile(s.p_vaddr, s.p_filesz, "its thread-local data");
                    break;
                case PT_GNU_RELRO:
                    ProtectedPages(s);
                    break;
                case PT_GNU_EH_FRAME:
                    InMemory(s.p_vaddr, s.p_memsz, ProtectsOrReads);
                    break;
                default:
                    break;
            }
            if (s.p_type == PT_DYNAMIC) dynamicSegment = s;
            if (s.p_type == PT_NOTE || s.p_type == PT_GNU_PROPERTY) CheckNotes(s);
        }
        if (!dynamicSegment) Fail("it has no dynamic segment");
    }

    // Each note's name and description lie inside its segment.
    void CheckNotes(const Elf64_Phdr& s) {
        std::uint64_t at = s.p_offset;
        const std::uint64_t end = s.p_offset + s.p_filesz;
        while (end - at >= sizeof(Elf64_Nhdr)) {
            const auto note = At<Elf64_Nhdr>(at);
            const std::uint64_t name = (std::uint64_t{note.n_namesz} + 3) & ~std::uint64_t{3};
            const std::uint64_t desc = (std::uint64_t{note.n_descsz} + 7) & ~std::uint64_t{7};
            at += sizeof note;
            if (!Inside(at - s.p_offset, name + note.n_descsz, s.p_filesz))
                Fail("a note runs past its segment");
            at += std::min(name + desc, end - at);
        }
    }

    // After relocation the loader makes read-only the pages from the one the range starts on
    // up to the one its end falls on, that end not included: a linker may pad the range to
    // its page's end, past the data of the segment that holds it. What the loader protects
    // must be pages the loaded segments map.
    void ProtectedPages(const Elf64_Phdr& s) {
        const std::string what = std::string(ProtectsOrReads) + " lies outside its loaded segments";
        if (s.p_vaddr + s.p_memsz < s.p_vaddr) Fail(what);
        // Counted in pages, which rounding up cannot overflow.
        const std::uint64_t firstPage = s.p_vaddr / PageBytes;
        const std::uint64_t endPage = (s.p_vaddr + s.p_memsz) / PageBytes;
        std::uint64_t mappedTo = firstPage;  // the pages before it are mapped
        for (const Elf64_Phdr& load : loads) {
            const std::uint64_t end = load.p_vaddr + load.p_memsz;
            const std::uint64_t loadEndPage = end / PageBytes + (end % PageBytes != 0);
            if (load.p_vaddr / PageBytes <= mappedTo && mappedTo < loadEndPage)
                mappedTo = loadEndPage;
        }
        if (mappedTo < endPage) Fail(what);
        relro = std::pair{firstPage * PageBytes, endPage * PageBytes};
    }

    // The loaded segment that holds the address range in memory, or none.
    const Elf64_Phdr* LoadOf(std::uint64_t address, std::uint64_t size) const {
        for (const Elf64_Phdr& s : loads)
            if (address >= s.p_vaddr && Inside(address - s.p_vaddr, size, s.p_memsz)) return &s;
        return nullptr;
    }
    const Elf64_Phdr& InMemory(std::uint64_t address, std::uint64_t size, const char* what) const {
        const Elf64_Phdr* s = LoadOf(address, size);
        if (!s) Fail(std::string(what) + " lies outside its loaded segments");
        return *s;
    }
    // The range must be backed by the file, where the checks read it.
    void InFile(std::uint64_t address, std::uint64_t size, const char* what) const {
        const Elf64_Phdr& s = InMemory(address, size, what);
        if (!Inside(address - s.p_vaddr, size, s.p_filesz))
            Fail(std::string(what) + " is not in the file");
    }
    std::uint64_t FileOffset(std::uint64_t address) const {
        const Elf64_Phdr* s = LoadOf(address, 0);
        return s ? s->p_offset + (address - s->p_vaddr) : ~std::uint64_t{0};
    }

    void CheckDynamic() {
        const Elf64_Phdr& d = *dynamicSegment;
        bool ended = false;
        for (std::uint64_t at = d.p_offset; at + sizeof(Elf64_Dyn) <= d.p_offset + d.p_filesz;
             at += sizeof(Elf64_Dyn)) {
            const auto entry = At<Elf64_Dyn>(at);
            if (entry.d_tag == DT_NULL) {
                ended = true;
                break;
            }
            dynamic.push_back(entry);
        }
        if (!ended) Fail("its dynamic segment has no end");
        strtab = Value(DT_STRTAB);
        strsz = Value(DT_STRSZ);
        if (!strtab || !strsz) Fail("it has no string table");
        InFile(*strtab, *strsz, "its string table");
        strtabOffset = FileOffset(*strtab);
        if (*strsz == 0 || file[strtabOffset + *strsz - 1] != 0)
            Fail("its string table does not end its last string");
        for (const Elf64_Dyn& e : dynamic) {
            switch (e.d_tag) {
                case DT_NEEDED:
                case DT_SONAME:
                case DT_RPATH:
                case DT_RUNPATH:
                    String(e.d_un.d_val);
                    break;
                case DT_INIT:
                case DT_FINI:
                    Code(e.d_un.d_ptr);
                    break;
                default:
                    break;
            }
        }
        for (auto [array, size] :
             {std::pair{DT_INIT_ARRAY, DT_INIT_ARRAYSZ}, std::pair{DT_FINI_ARRAY, DT_FINI_ARRAYSZ},
              std::pair{DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ}}) {
            if (auto at = Value(array)) {
                const std::uint64_t bytes = Value(size).value_or(0);
                if (bytes % 8 != 0) Fail("a table of functions has a broken size");
                InMemory(*at, bytes, "a table of functions");
                functionTables.emplace_back(*at, bytes);
            }
        }
        if (auto got = Value(DT_PLTGOT)) InMemory(*got, 24, "its global offset table");
    }

    std::optional<std::uint64_t> Value(std::int64_t tag) const {
        for (const Elf64_Dyn& e : dynamic)
            if (e.d_tag == tag) return e.d_un.d_val;
        return std::nullopt;
    }
    // An offset into the string table that starts a string there.
    void String(std::uint64_t offset) const {
        if (offset >= *strsz) Fail("a name lies outside its string table");
    }
    void Code(std::uint64_t address) const {
        const Elf64_Phdr& s = InMemory(address, 1, "a function the loader calls");
        if (!(s.p_flags & PF_X)) Fail("a function the loader calls is not in code");
    }

    // The symbol count comes from the hash tables, which the loader follows to find a name.
    void CheckHashAndSymbols() {
        symtab = Value(DT_SYMTAB);
        if (!symtab) Fail("it has no symbol table");
        if (Value(DT_SYMENT).value_or(sizeof(Elf64_Sym)) != sizeof(Elf64_Sym))
            Fail("its symbols are of an unknown size");
        std::uint64_t count = 0;
        if (auto gnu = Value(DT_GNU_HASH)) count = std::max(count, GnuHashSymbols(*gnu));
        if (auto sysv = Value(DT_HASH)) count = std::max(count, SysvHashSymbols(*sysv));
        if (!Value(DT_GNU_HASH) && !Value(DT_HASH)) Fail("it has no hash table");
        symbolCount = count;
        InFile(*symtab, count * sizeof(Elf64_Sym), "its symbol table");
        const std::uint64_t at = FileOffset(*symtab);
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto sym = At<Elf64_Sym>(at + i * sizeof(Elf64_Sym));
            String(sym.st_name);
            // The loader takes a local symbol's own value: an undefined one would be the
            // module's first byte.
            if (i > 0 && sym.st_shndx == SHN_UNDEF && ELF64_ST_BIND(sym.st_info) == STB_LOCAL)
                Fail("an undefined symbol is local");
            // Functions the module defines are called where the symbol says, an indirect
            // one by the loader itself to learn its address.
            const unsigned type = ELF64_ST_TYPE(sym.st_info);
            if ((type == STT_FUNC || type == STT_GNU_IFUNC) && sym.st_shndx != SHN_UNDEF &&
                sym.st_shndx != SHN_ABS)
                Code(sym.st_value);
        }
    }

    std::uint64_t GnuHashSymbols(std::uint64_t address) const {
        InFile(address, 16, "its hash table");
        const std::uint64_t at = FileOffset(address);
        const auto buckets = At<std::uint32_t>(at);
        const auto first = At<std::uint32_t>(at + 4);
        const auto bloomWords = At<std::uint32_t>(at + 8);
        // The loader divides by the bucket count and masks by the filter's size.
        if (buckets == 0 || bloomWords == 0 || (bloomWords & (bloomWords - 1)) != 0)
            Fail("its hash table's header is malformed");
        const std::uint64_t bucketsAt = 16 + std::uint64_t{bloomWords} * 8;
        InFile(address, bucketsAt + std::uint64_t{buckets} * 4, "its hash table");
        std::uint64_t last = 0;  // the highest symbol a chain starts at
        for (std::uint32_t b = 0; b < buckets; ++b) {
            const auto start = At<std::uint32_t>(at + bucketsAt + 4 * std::uint64_t{b});
            if (start == 0) continue;
            if (start < first) Fail("its hash table names a symbol outside its chains");
            last = std::max<std::uint64_t>(last, start);
        }
        if (last == 0) return first;
        // Chains run from `first` on; the last ends with its low bit set.
        const std::uint64_t chainsAt = bucketsAt + std::uint64_t{buckets} * 4;
        for (std::uint64_t i = last;; ++i) {
            const std::uint64_t offset = chainsAt + (i - first) * 4;
            InFile(address, offset + 4, "its hash table's chains");
            if (At<std::uint32_t>(at + offset) & 1u) return i + 1;
        }
    }

    std::uint64_t SysvHashSymbols(std::uint64_t address) const {
        InFile(address, 8, "its hash table");
        const std::uint64_t at = FileOffset(address);
        const auto buckets = At<std::uint32_t>(at);
        const auto chains = At<std::uint32_t>(at + 4);
        if (buckets == 0) Fail("its hash table's header is malformed");
        InFile(address, 8 + (std::uint64_t{buckets} + chains) * 4, "its hash table");
        for (std::uint64_t i = 0; i < std::uint64_t{buckets} + chains; ++i)
            if (At<std::uint32_t>(at + 8 + 4 * i) >= chains)
                Fail("its hash table names a symbol it does not hold");
        return chains;
    }

    // Asked once per relocation: the tables' places are taken from the dynamic segment once.
    bool InFunctionTable(std::uint64_t address) const {
        for (auto [at, bytes] : functionTables)
            if (address >= at && address - at < bytes) return true;
        return false;
    }

    // Relocations write where they say and name symbols by index.
    void CheckRelocations() {
        for (auto [table, size] :
             {std::pair{DT_RELA, DT_RELASZ}, std::pair{DT_JMPREL, DT_PLTRELSZ}}) {
            auto at = Value(table);
            if (!at) continue;
            const std::uint64_t bytes = Value(size).value_or(0);
            if (bytes % sizeof(Elf64_Rela) != 0) Fail("a relocation table has a broken size");
            InFile(*at, bytes, "a relocation table");
            const std::uint64_t offset = FileOffset(*at);
            for (std::uint64_t k = 0; k < bytes; k += sizeof(Elf64_Rela)) {
                const auto r = At<Elf64_Rela>(offset + k);
                const Elf64_Phdr* s = LoadOf(r.r_offset, 8);
                if (!s || !(s->p_flags & PF_W) || r.r_offset % 8 != 0)
                    Fail("a relocation writes outside its data");
                // The kinds a shared library's loader applies, each an aligned 8-byte word.
                switch (ELF64_R_TYPE(r.r_info)) {
                    case R_X86_64_64:
                    case R_X86_64_GLOB_DAT:
                    case R_X86_64_JUMP_SLOT:
                    case R_X86_64_RELATIVE:
                    case R_X86_64_DTPMOD64:
                    case R_X86_64_DTPOFF64:
                    case R_X86_64_TPOFF64:
                    case R_X86_64_IRELATIVE:
                        break;
                    default:
                        Fail("a relocation is of a kind a library does not hold");
                }
                const auto type = ELF64_R_TYPE(r.r_info);
                const bool fillsTableSlot =
                    type == R_X86_64_RELATIVE && InFunctionTable(r.r_offset);
                if (fillsTableSlot) {
                    ++tableSlotsFilled;
                    calledAtLoad.push_back(static_cast<std::uint64_t>(r.r_addend));
                }
                if (ELF64_R_SYM(r.r_info) >= std::max<std::uint64_t>(symbolCount, 1))
                    Fail("a relocation names a symbol it does not hold");
                // The loader calls what these name: a resolver, a constructor, a destructor.
                if (type == R_X86_64_IRELATIVE || fillsTableSlot)
                    Code(static_cast<std::uint64_t>(r.r_addend));
            }
        }
        if (Value(DT_REL) || Value(DT_RELR))
            Fail("it has relocations of a kind this host does not load");
        // Each constructor and destructor the loader calls is put there by a relocation.
        std::uint64_t slots = 0;
        for (auto size : {DT_INIT_ARRAYSZ, DT_FINI_ARRAYSZ, DT_PREINIT_ARRAYSZ})
            slots += Value(size).value_or(0) / 8;
        if (tableSlotsFilled != slots)
            Fail("its tables of constructors and destructors are not filled by its relocations");
    }

    // The version tables are lists the loader walks by their own offsets.
    void CheckVersions() {
        if (auto need = Value(DT_VERNEED)) WalkVersions(*need, true);
        if (auto def = Value(DT_VERDEF)) WalkVersions(*def, false);
        auto versym = Value(DT_VERSYM);
        if (!versym) return;
        InFile(*versym, symbolCount * 2, "its symbol versions");
        // The loader indexes its table of versions by these without a bound.
        const std::uint64_t at = FileOffset(*versym);
        for (std::uint64_t i = 0; i < symbolCount; ++i)
            if ((At<std::uint16_t>(at + 2 * i) & 0x7fff) > std::max<std::uint64_t>(versionIndex, 1))
                Fail("a symbol names a version the file does not have");
    }

    // The entries from `address` on and each one's auxiliary list, walked as the loader
    // walks them: by their offsets to the next, until one is 0 (the counts are not read).
    // Elf64_Verneed and Elf64_Verdef differ in where they keep the offsets.
    void WalkVersions(std::uint64_t address, bool needed) {
        // Every step moves on by a whole entry, so a file holds no more of them.
        const std::uint64_t maxSteps = file.size() / 16 + 1;
        for (std::uint64_t step = 0;; ++step) {
            if (step > maxSteps) Fail("its version table runs in a circle");
            InFile(address, 16, "its version table");
            const std::uint64_t at = FileOffset(address);
            std::uint64_t aux = 0;
            std::uint64_t next = 0;
            if (needed) {
                const auto v = At<Elf64_Verneed>(at);
                // The loader finds the library a version comes from among those it loaded.
                if (!IsNeeded(v.vn_file))
                    Fail("its version table names a library it does not need");
                aux = v.vn_aux;
                next = v.vn_next;
            } else {
                const auto v = At<Elf64_Verdef>(at);
                versionIndex = std::max<std::uint64_t>(versionIndex, v.vd_ndx & 0x7fff);
                aux = v.vd_aux;
                next = v.vd_next;
            }
            std::uint64_t auxAddress = address + aux;
            for (std::uint64_t auxStep = 0;; ++auxStep) {
                if (auxStep > maxSteps) Fail("its version table runs in a circle");
                InFile(auxAddress, needed ? sizeof(Elf64_Vernaux) : sizeof(Elf64_Verdaux),
                       "its version table");
                const std::uint64_t auxAt = FileOffset(auxAddress);
                std::uint64_t auxNext = 0;
                if (needed) {
                    const auto v = At<Elf64_Vernaux>(auxAt);
                    String(v.vna_name);
                    versionIndex = std::max<std::uint64_t>(versionIndex, v.vna_other & 0x7fff);
                    auxNext = v.vna_next;
                } else {
                    const auto v = At<Elf64_Verdaux>(auxAt);
                    String(v.vda_name);
                    auxNext = v.vda_next;
                }
                if (auxNext == 0) break;
                auxAddress += auxNext;
            }
            if (next == 0) return;
            address += next;
        }
    }

    // Whether the string at `offset` is one the dynamic segment names as a needed library.
    bool IsNeeded(std::uint64_t offset) const {
        String(offset);
        const char* name = reinterpret_cast<const char*>(file.data() + strtabOffset + offset);
        for (const Elf64_Dyn& e : dynamic)
            if (e.d_tag == DT_NEEDED && std::strcmp(reinterpret_cast<const char*>(
                                                        file.data() + strtabOffset + e.d_un.d_val),
                                                    name) == 0)
                return true;
        return false;
    }

    // Sections are not loaded, but lie in the file; the protected part of the data must not
    // reach a section written after loading.
    void CheckSections() {
        // Counts beyond the header's 16 bits are kept in the first section; no library of
        // ours has that many.
        if (header.e_shoff == 0) return;
        if (header.e_shnum == 0 || header.e_shentsize != sizeof(Elf64_Shdr) ||
            !Inside(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr),
                    file.size()))
            throw Damaged{CutShort};
        std::vector<Elf64_Shdr> sections;
        for (int i = 0; i < header.e_shnum; ++i)
            sections.push_back(At<Elf64_Shdr>(header.e_shoff + i * sizeof(Elf64_Shdr)));
        for (const Elf64_Shdr& section : sections)
            if (section.sh_type != SHT_NOBITS &&
                !Inside(section.sh_offset, section.sh_size, file.size()))
                throw Damaged{CutShort};
        // Where the file still names its functions, what the loader calls starts one.
        for (const Elf64_Shdr& section : sections) {
            if (section.sh_type != SHT_SYMTAB || section.sh_entsize != sizeof(Elf64_Sym)) continue;
            std::vector<std::uint64_t> starts;
            for (std::uint64_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size;
                 at += sizeof(Elf64_Sym)) {
                const auto sym = At<Elf64_Sym>(section.sh_offset + at);
                if (ELF64_ST_TYPE(sym.st_info) == STT_FUNC && sym.st_shndx != SHN_UNDEF)
                    starts.push_back(sym.st_value);
            }
            std::sort(starts.begin(), starts.end());
            for (std::uint64_t target : calledAtLoad)
                if (!std::binary_search(starts.begin(), starts.end(), target))
                    Fail("a constructor or destructor it names is not a function's start");
        }
        // What the module's code addresses lies in the mapping, as the file holds it.
        for (const Elf64_Shdr& section : sections) {
            if (!(section.sh_flags & SHF_ALLOC) || section.sh_size == 0) continue;
            if (section.sh_flags & SHF_TLS) continue;
            if (section.sh_type == SHT_NOBITS) {
                InMemory(section.sh_addr, section.sh_size, "a section");
            } else {
                InFile(section.sh_addr, section.sh_size, "a section");
                if (FileOffset(section.sh_addr) != section.sh_offset)
                    Fail("a section is not where the file holds it");
            }
        }
        if (!relro || header.e_shstrndx >= sections.size()) return;
        const Elf64_Shdr& names = sections[header.e_shstrndx];
        if (names.sh_type == SHT_NOBITS) Fail("its section names are not in the file");
        // The loader makes these pages read-only once relocated: they may hold only what
        // relocation fills (with RTLD_NOW, the jump slots too), never data written later.
        const auto [from, to] = *relro;
        for (const Elf64_Shdr& section : sections) {
            if (!(section.sh_flags & SHF_WRITE) || (section.sh_flags & SHF_TLS) ||
                section.sh_size == 0 || section.sh_addr >= to ||
                section.sh_addr + section.sh_size <= from)
                continue;
            if (section.sh_name >= names.sh_size) Fail("a section's name lies outside its names");
            const std::uint64_t at = names.sh_offset + section.sh_name;
            const auto nameEnd = std::find(
                file.begin() + static_cast<std::ptrdiff_t>(at),
                file.begin() + static_cast<std::ptrdiff_t>(names.sh_offset + names.sh_size), '\0');
            const std::string name(file.begin() + static_cast<std::ptrdiff_t>(at), nameEnd);
            static constexpr const char* RelocatedOnly[] = {
                ".init_array", ".fini_array", ".preinit_array", ".dynamic", ".got",
                ".got.plt",    ".ctors",      ".dtors",         ".jcr"};
            const bool relocatedOnly =
                name.starts_with(".data.rel.ro") ||
                std::find_if(std::begin(RelocatedOnly), std::end(RelocatedOnly),
                             [&](const char* n) { return name == n; }) != std::end(RelocatedOnly);
            if (!relocatedOnly)
                Fail("its read-only part after relocation covers data written later");
        }
    }

    std::span<const unsigned char> file;
    Elf64_Ehdr header{};
    std::vector<Elf64_Phdr> segments;
    std::vector<Elf64_Phdr> loads;  // in file order, which the loader requires be ascending
    std::optional<Elf64_Phdr> dynamicSegment;
    // The addresses the loader makes read-only after relocation: [first, end).
    std::optional<std::pair<std::uint64_t, std::uint64_t>> relro;
    std::vector<Elf64_Dyn> dynamic;
    // The constructor and destructor tables: (address, bytes).
    std::vector<std::pair<std::uint64_t, std::uint64_t>> functionTables;
    std::optional<std::uint64_t> strtab;
    std::optional<std::uint64_t> strsz;
    std::uint64_t strtabOffset = 0;
    std::optional<std::uint64_t> symtab;
    std::uint64_t symbolCount = 0;
    std::uint64_t versionIndex = 0;           // the highest the version tables give
    std::uint64_t tableSlotsFilled = 0;       // of the constructor and destructor tables
    std::vector<std::uint64_t> calledAtLoad;  // what those slots are filled with
};

}  // namespace

bool CheckElfImage(const std::filesystem::path& path, std::string& why) {
    std::error_code ec;
    const std::uint64_t fileSize = std::filesystem::file_size(path, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        why = "the file cannot be read";
        return false;
    }
    // Left unfilled: the read overwrites it, and zeroing a large module first costs as much
    // as the read itself.
    const auto bytes = std::make_unique_for_overwrite<unsigned char[]>(fileSize);
    if (!in.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(fileSize))) {
        why = fileSize < sizeof(Elf64_Ehdr) ? "the file is shorter than an ELF header"
                                            : "the file cannot be read";
        return false;
    }
    try {
        ElfImage({bytes.get(), fileSize}).Check();
    } catch (const Damaged& damaged) {
        why = damaged.why;
        return false;
    }
    return true;
}

}  // namespace host
