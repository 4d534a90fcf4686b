// Loads up to three entities through shared pointers to ProfileEnt from arbitrary text. Malformed input
// must end in cereal's exception; anything else escaping, a crash or a leak is a finding. What loads must
// save, and its saved text must load and save again to the same text.
#include "profile/EntityRegistration.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace {

// rapidjson 1.1.0, in the full-precision mode that cereal selects, mishandles valid numbers at the edges:
// a zero that misses its fast path (more than 22 digits, or an exponent: "0e-30"), a value whose decimal
// magnitude lies beyond about 1e+-320 ("0." and 330 zeros and "1", or 170 digits and "e203"), and more
// than 19 significant digits whose rounding overflows its 64-bit significand ("18446744073709551615615")
// come back as garbage or read outside its table of powers. No entity text carries such numbers (the
// writer gives at most 17 significant digits, "0.0" for zero, and doubles stay within 1e+-308); inputs
// that do are skipped, so the fuzzer keeps to what the entity code owns.
constexpr std::size_t kZeroDigitsOnFastPath = 22;
constexpr std::size_t kSignificantDigitsInSignificand = 19;
constexpr long kMagnitudeParsedRight = 300; // decimal exponent of the leading digit, either sign
constexpr long kExponentCap = 1'000'000;    // exponents are read up to this, which is beyond any limit

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t SkipDigits(const std::string& text, std::size_t at) {
    while (at < text.size() && IsDigit(text[at])) {
        ++at;
    }
    return at;
}

bool HasNumberRapidJsonMishandles(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        // A number starts at a digit or, after "Inf" or "NaN", at a bare fraction; not within another one.
        const bool starts =
            IsDigit(text[at]) || (text[at] == '.' && at + 1 < text.size() && IsDigit(text[at + 1]));
        if (!starts || (at > 0 && (IsDigit(text[at - 1]) || text[at - 1] == '.'))) {
            ++at;
            continue;
        }
        const std::size_t intStart = at;
        at = SkipDigits(text, at);
        const std::string intDigits = text.substr(intStart, at - intStart);
        std::string fracDigits;
        if (at < text.size() && text[at] == '.') {
            const std::size_t fracStart = at + 1;
            at = SkipDigits(text, fracStart);
            fracDigits = text.substr(fracStart, at - fracStart);
        }
        const bool hasExponent = at < text.size() && (text[at] == 'e' || text[at] == 'E');
        long exponent = 0;
        if (hasExponent) {
            const bool negative = at + 1 < text.size() && text[at + 1] == '-';
            at += (at + 1 < text.size() && (text[at + 1] == '-' || text[at + 1] == '+')) ? 2 : 1;
            for (; at < text.size() && IsDigit(text[at]); ++at) {
                exponent = std::min(exponent * 10 + (text[at] - '0'), kExponentCap);
            }
            exponent = negative ? -exponent : exponent;
        }
        const std::string digits = intDigits + fracDigits;
        const std::size_t leading = digits.find_first_not_of('0');
        if (leading == std::string::npos) {
            if (hasExponent || digits.size() > kZeroDigitsOnFastPath) {
                return true;
            }
            continue;
        }
        if (digits.size() - leading > kSignificantDigitsInSignificand) {
            return true;
        }
        const long magnitude =
            static_cast<long>(intDigits.size()) - 1 - static_cast<long>(leading) + exponent;
        if (magnitude > kMagnitudeParsedRight || magnitude < -kMagnitudeParsedRight) {
            return true;
        }
    }
    return false;
}

using Entities = std::array<std::shared_ptr<ProfileEnt>, 3>;

template <class Archive> void Serialize(Archive& ar, Entities& entities) {
    ar(cereal::make_nvp("first", entities[0]), cereal::make_nvp("second", entities[1]),
       cereal::make_nvp("third", entities[2]));
}

std::string Saved(Entities entities) {
    std::ostringstream text;
    {
        cereal::JSONOutputArchive ar(text);
        Serialize(ar, entities);
    }
    return text.str();
}

Entities Loaded(const std::string& input) {
    std::istringstream text(input);
    cereal::JSONInputArchive ar(text);
    Entities entities;
    Serialize(ar, entities);
    return entities;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (HasNumberRapidJsonMishandles(input)) {
        return 0;
    }
    Entities entities;
    try {
        entities = Loaded(input);
    } catch (const cereal::Exception&) {
        return 0;
    }
    // What was loaded must be an object of the class its kind number names.
    for (const auto& entity : entities) {
        if (!entity) {
            continue;
        }
        const ProfileEnt* p = entity.get();
        const bool wholeKind = (p->EntType() == kLineEntType && dynamic_cast<const LineEnt*>(p)) ||
                               (p->EntType() == kArcEntType && dynamic_cast<const ArcEnt*>(p)) ||
                               (p->EntType() == kEllipseEntType && dynamic_cast<const EllipseEnt*>(p));
        if (!wholeKind) {
            __builtin_trap();
        }
    }
    // Entities that loaded are saved and reloaded without loss; a throw here escapes and is a finding too.
    const std::string saved = Saved(entities);
    if (Saved(Loaded(saved)) != saved) {
        __builtin_trap();
    }
    return 0;
}
