// A module handle is the lowest address of the module's loaded image, as the Windows loader defines it.
#include "win/Windows.h"

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Carries the wanted name into the dl_iterate_phdr callback and the result back; found stays null
// when nothing matches.
struct ModuleSearch {
    std::string name; // empty: the main program
    HMODULE found = nullptr;
};

// Segment addresses are relative to the load bias dlpi_addr. With bias 0 and a lowest segment at
// 0x400000 the base is 0x400000. Without a loadable segment the bias alone is returned.
std::uintptr_t ImageBase(const dl_phdr_info& info) {
    std::uintptr_t lowest = UINTPTR_MAX;
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        if (info.dlpi_phdr[i].p_type == PT_LOAD && info.dlpi_phdr[i].p_vaddr < lowest)
            lowest = info.dlpi_phdr[i].p_vaddr;
    }
    return lowest == UINTPTR_MAX ? info.dlpi_addr : info.dlpi_addr + lowest;
}

// Compares the file name without its directory, case-sensitively: "foo" matches foo, libfoo.so and
// foo.so.
bool NameMatches(const char* path, const std::string& wanted) {
    const char* slash = std::strrchr(path, '/');
    const std::string file = slash ? slash + 1 : path;
    return file == wanted || file == "lib" + wanted + ".so" || file == wanted + ".so";
}

int VisitModule(dl_phdr_info* info, size_t, void* data) {
    auto& search = *static_cast<ModuleSearch*>(data);
    // The first object reported is the main program.
    if (search.name.empty() || (info->dlpi_name && NameMatches(info->dlpi_name, search.name))) {
        search.found = reinterpret_cast<HMODULE>(ImageBase(*info));
        // A nonzero result ends the iteration, so the first match wins.
        return 1;
    }
    return 0;
}

// Needs a non-null text. Characters outside ASCII become '?'.
std::string Narrow(LPCWSTR text) {
    std::string out;
    for (; *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

} // namespace

HMODULE ModuleOfAddress(const void* address) {
    Dl_info info{};
    // dladdr returns 0 when no loaded object contains the address.
    if (!address || dladdr(address, &info) == 0)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    ModuleSearch search;
    if (moduleName) {
        search.name = Narrow(moduleName);
        // An empty name must stop here, since VisitModule takes it to mean the main program.
        if (search.name.empty())
            return nullptr;
    }
    dl_iterate_phdr(VisitModule, &search);
    return search.found;
}
