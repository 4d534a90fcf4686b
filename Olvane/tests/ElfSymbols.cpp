/*
 * Reads a whole 64-bit ELF file into memory and lists its dynamic symbols and the libraries it
 * needs. ReadDynamicSection checks the file header, collects the section headers and then walks
 * the sections, finding names in the string table that a section links to. Structures are fetched
 * through At and names through StringAt, which throw an error naming the path when the data would
 * lie outside the file.
 */
#include "ElfSymbols.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace olvane_test {

namespace {

template <class T> T At(const std::vector<char>& image, std::size_t offset, const std::string& path) {
    // The first test keeps the unsigned subtraction in the second from wrapping around.
    if (offset > image.size() || image.size() - offset < sizeof(T))
        throw std::runtime_error(path + ": truncated ELF file");
    T value;
    // Copied bytewise because the offset need not be aligned for T.
    std::memcpy(&value, image.data() + offset, sizeof value);
    return value;
}

std::string StringAt(const std::vector<char>& image, const Elf64_Shdr& table, std::size_t index,
                     const std::string& path) {
    const std::size_t offset = table.sh_offset + index;
    if (index >= table.sh_size || offset >= image.size())
        throw std::runtime_error(path + ": string outside its table");
    const char* begin = image.data() + offset;
    // The search for the terminator ends at the table's end or the file's end, whichever is
    // nearer, so an unterminated name is cut there.
    const std::size_t room = std::min<std::size_t>(table.sh_size - index, image.size() - offset);
    return std::string(begin, strnlen(begin, room));
}

} // namespace

DynamicSection ReadDynamicSection(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened leaves the image empty, and reading the header then throws.
    const std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto header = At<Elf64_Ehdr>(image, 0, path);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        throw std::runtime_error(path + ": not a 64-bit ELF file");

    std::vector<Elf64_Shdr> sections;
    for (std::size_t i = 0; i < header.e_shnum; ++i)
        sections.push_back(At<Elf64_Shdr>(image, header.e_shoff + i * sizeof(Elf64_Shdr), path));
    // The returned reference points into sections, which must not grow from here on.
    auto linked = [&](const Elf64_Shdr& section) -> const Elf64_Shdr& {
        if (section.sh_link >= sections.size())
            throw std::runtime_error(path + ": bad section link");
        return sections[section.sh_link];
    };

    DynamicSection result;
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type == SHT_DYNSYM) {
            const Elf64_Shdr& names = linked(section);
            // Starts at the second entry, since ELF reserves the first as an undefined symbol.
            for (std::size_t offset = sizeof(Elf64_Sym); offset < section.sh_size;
                 offset += sizeof(Elf64_Sym)) {
                const auto symbol = At<Elf64_Sym>(image, section.sh_offset + offset, path);
                const int visibility = ELF64_ST_VISIBILITY(symbol.st_other);
                const int bind = ELF64_ST_BIND(symbol.st_info);
                const bool defined = symbol.st_shndx != SHN_UNDEF;
                result.symbols.push_back(
                    {StringAt(image, names, symbol.st_name, path), defined,
                     bind == STB_WEAK || bind == STB_GNU_UNIQUE,
                     defined && (visibility == STV_DEFAULT || visibility == STV_PROTECTED)});
            }
        } else if (section.sh_type == SHT_DYNAMIC) {
            const Elf64_Shdr& names = linked(section);
            for (std::size_t offset = 0; offset + sizeof(Elf64_Dyn) <= section.sh_size;
                 offset += sizeof(Elf64_Dyn)) {
                const auto entry = At<Elf64_Dyn>(image, section.sh_offset + offset, path);
                // DT_NULL ends the dynamic array even when the section has room for more entries.
                if (entry.d_tag == DT_NULL)
                    break;
                if (entry.d_tag == DT_NEEDED)
                    result.needed.push_back(StringAt(image, names, entry.d_un.d_val, path));
            }
        }
    }
    return result;
}

} // namespace olvane_test
