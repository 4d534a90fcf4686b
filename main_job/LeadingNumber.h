// Reading numbers in option values.
#pragma once

#include <cstddef>
#include <exception>
#include <string>

namespace MainJob {

// The number at the start of the text, as std::stod reads it, with the count of characters it took; 0 and 0
// when the text does not start with one (or it is out of range).
inline double leadingNumber(const std::string& text, std::size_t& used) {
    used = 0;
    try {
        return std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
        return 0.0;
    }
}

} // namespace MainJob
