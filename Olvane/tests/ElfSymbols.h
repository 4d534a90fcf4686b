// The dynamic symbol table and the needed libraries of a 64-bit ELF shared library, read from its file.
#pragma once

#include <string>
#include <vector>

namespace olvane_test {

struct DynamicSymbol {
    std::string name;
    bool defined;  // false: an import
    bool vague;    // weak or unique binding: inline and template definitions that modules share
    bool exported; // defined with default or protected visibility
};

struct DynamicSection {
    std::vector<DynamicSymbol> symbols;
    std::vector<std::string> needed; // DT_NEEDED entries
};

// Throws std::runtime_error naming the file when it cannot be read as a 64-bit ELF file.
DynamicSection ReadDynamicSection(const std::string& path);

} // namespace olvane_test
