// Sets a delimiter from the input, then (1) reads one field of an arbitrary line into all five outputs
// and compares them with a plain model of field splitting and number reading, and (2) appends random
// values under that delimiter and reads them back field by field. A mismatch aborts.
#include "CsvFields.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace {

// ModelNumbers expects this value when a field is missing or empty. A field whose text reads as
// exactly 1e30 counts as failed too, because the two cases give the same result.
constexpr double kNoDouble = 1e30;
// This comes to 375, which is more than kMaxWidth, so it is the bound that CheckFormatted ends up
// applying.
constexpr std::size_t kMaxFormattedLength = 1 + 309 + 1 + 64; // sign, digits of DBL_MAX, point, decimals
constexpr int kMaxWidth = 256;

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "csv fields: %s\n", what);
        std::abort();
    }
}

// Wide text from the input's bytes; no null characters, which would cut the C strings short.
std::wstring WideText(const std::string& bytes) {
    std::wstring text;
    // The byte is unsigned so that 0xE9 becomes character 0xE9 and is not sign-extended. A zero
    // byte becomes 0x100, which no other byte can produce.
    for (const unsigned char byte : bytes)
        text += byte ? static_cast<wchar_t>(byte) : L'\x100';
    return text;
}

// Field n (n <= 1: the first) by splitting the whole line: n - 1 delimiters before it, the next one or
// the end after it. No delimiter: one empty field per position.
std::optional<std::wstring> ModelField(const std::wstring& line, const std::wstring& delimiter, int n) {
    std::vector<std::wstring> fields;
    if (delimiter.empty()) {
        // An empty delimiter needs its own branch because find would match it at the same place
        // forever. The line "abc" has four empty fields here, so n = 4 is found and n = 5 is not.
        fields.assign(line.size() + 1, L"");
    } else {
        for (std::size_t at = 0;;) {
            // With ";" as delimiter, "a;;b" splits into "a", "" and "b". After a trailing
            // delimiter, at equals the line's length, which substr still accepts, so one last
            // empty field is added. An empty line likewise has one empty field.
            const std::size_t hit = line.find(delimiter, at);
            fields.push_back(line.substr(at, hit == std::wstring::npos ? std::wstring::npos : hit - at));
            if (hit == std::wstring::npos)
                break;
            at = hit + delimiter.size();
        }
    }
    const std::size_t index = n < 1 ? 0 : static_cast<std::size_t>(n) - 1;
    if (index >= fields.size())
        return std::nullopt;
    return fields[index];
}

// Separates a real zero from text that merely converts to zero: "-0.00" passes, "abc" and "0e5" do
// not. It looks at the characters only, not at their order.
bool OnlyZeroCharacters(const std::wstring& field) {
    return field.find_first_not_of(L"0.+-") == std::wstring::npos;
}

// The two values are filled in even when their flag is false, since CheckField compares the
// outputs of failed reads as well.
struct ModelNumber {
    bool ok;
    double asDouble;
    bool intOk;
    int asInt;
};

ModelNumber ModelNumbers(const std::optional<std::wstring>& field) {
    if (!field || field->empty())
        return {false, kNoDouble, false, INT_MAX};
    // Both conversions take the longest numeric prefix, so "12abc" reads as 12 and counts as a
    // success.
    const double d = std::wcstod(field->c_str(), nullptr);
    const long long wide = std::wcstoll(field->c_str(), nullptr, 10);
    // Out-of-range numbers saturate, and only the upper end counts as a failure: "3000000000"
    // gives INT_MAX and fails, while "-3000000000" gives INT_MIN and succeeds.
    const int i = wide > INT_MAX ? INT_MAX : wide < INT_MIN ? INT_MIN : static_cast<int>(wide);
    const bool doubleOk = d == 0 ? OnlyZeroCharacters(*field) : d != kNoDouble;
    const bool intOk = i == 0 ? OnlyZeroCharacters(*field) : i != INT_MAX;
    return {doubleOk, d, intOk, i};
}

// Comparing bits tells -0.0 from 0.0 and lets a NaN match itself, neither of which == would do.
bool SameDouble(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Reads the same field through the five overloads. Each output starts with a marker value, which
// shows whether a failed call overwrote it or left it alone. The delimiter must already be set in
// the CSV code, as ParseCSVValue does not take one.
void CheckField(const CString& line, const std::wstring& delimiter, int n) {
    const auto field = ModelField(line.Text(), delimiter, n);

    CString text(L"sentinel");
    const bool textOk = ParseCSVValue(line, n, text);
    Check(textOk == field.has_value(), "text field found");
    Check(textOk ? text.Text() == *field : text.IsEmpty(), "text field");
    if (textOk) {
        // An empty delimiter is left out because find reports it in any text.
        Check(delimiter.empty() || text.Text().find(delimiter) == std::wstring::npos,
              "field holds delimiter");
        Check(line.Text().find(text.Text()) != std::wstring::npos, "field is no substring");
    }

    std::wstring wide = L"sentinel";
    const bool wideOk = ParseCSVValue(line, n, wide);
    Check(wideOk == textOk, "wide field found");
    // Unlike the CString output, which a failed read empties, this one keeps its old content, and
    // it does so for a field that is found but empty as well.
    Check(wide == (textOk && !field->empty() ? *field : std::wstring(L"sentinel")), "wide field");

    const ModelNumber model = ModelNumbers(field);
    double asDouble = -1;
    Check(ParseCSVValue(line, n, asDouble) == model.ok, "double result");
    Check(SameDouble(asDouble, model.asDouble), "double value");
    Check(model.ok || asDouble == kNoDouble || asDouble == 0, "double failure value");

    int asInt = -1;
    Check(ParseCSVValue(line, n, asInt) == model.intOk, "int result");
    Check(asInt == model.asInt, "int value");
    Check(model.intOk || asInt == INT_MAX || asInt == 0, "int failure value");

    unsigned char asByte = 7;
    Check(ParseCSVValue(line, n, asByte) == model.intOk, "unsigned char result");
    // A successful read keeps the low eight bits: "300" gives 44 and "-1" gives 255. As failure
    // also gives 255, only the returned flag tells the two apart.
    Check(asByte == (model.intOk ? static_cast<unsigned char>(model.asInt & 0xFF) : 255),
          "unsigned char value");
}

// The text is bounded and reads back within half a unit of its last decimal.
void CheckFormatted(double value, int width, int decimals, const CString& text) {
    const std::size_t bound = std::max<std::size_t>(kMaxWidth, kMaxFormattedLength);
    Check(text.GetLength() > 0 && static_cast<std::size_t>(text.GetLength()) <= bound, "formatted length");
    const double read = std::wcstod(text, nullptr);
    // NaN and infinity are settled before the tolerance is computed, because a difference
    // involving them would not be a usable number.
    if (std::isnan(value)) {
        Check(std::isnan(read), "NaN read back");
        return;
    }
    if (std::isinf(value)) {
        Check(read == value, "infinity read back");
        return;
    }
    // Decimals outside 0 to 64 are expected to act as the nearest limit. For 2 decimals the slack
    // is about 0.005, and for -3 it is about 0.5, as for 0.
    const int shown = std::clamp(decimals, 0, 64);
    // Half the last decimal, and half a unit in the last place for the conversion back.
    const double slack =
        0.5 * std::pow(10.0, -shown) * (1 + 1e-9) + std::abs(std::nextafter(read, INFINITY) - read);
    Check(std::abs(read - value) <= slack, "formatted value");
    // Padding is required only up to kMaxWidth, so a width of -300 asks for at least 256
    // characters.
    Check(width == 0 || text.GetLength() >= std::min(std::abs(width), kMaxWidth), "formatted width");
}

enum class Kind { Text, Int, Byte, Double };

// The text is the exact field expected in the line; asInt has a meaning only for Int and Byte.
struct Appended {
    Kind kind;
    std::wstring text;
    int asInt;
};

void CheckRoundTrip(FuzzedDataProvider& input, const std::wstring& delimiter) {
    CString line;
    std::vector<Appended> values;
    const int count = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; ++i) {
        Appended value{static_cast<Kind>(input.ConsumeIntegralInRange(0, 3)), L"", 0};
        switch (value.kind) {
        case Kind::Text: {
            // Free of the delimiter's characters, so that the text can be read back.
            std::wstring text = WideText(input.ConsumeRandomLengthString(6));
            // Single characters are erased, not just whole delimiters: with ";;" as delimiter,
            // "a;" followed by ";;" would split one character too early.
            std::erase_if(text, [&](wchar_t ch) { return delimiter.find(ch) != std::wstring::npos; });
            value.text = text;
            if (input.ConsumeBool())
                CSVAppendValue(line, CString(text));
            else
                CSVAppendValue(line, text);
            break;
        }
        case Kind::Int:
            value.asInt = input.ConsumeIntegral<int>();
            value.text = std::to_wstring(value.asInt);
            CSVAppendValue(line, value.asInt);
            break;
        case Kind::Byte: {
            const auto byte = input.ConsumeIntegral<unsigned char>();
            value.asInt = byte;
            value.text = std::to_wstring(value.asInt);
            CSVAppendValue(line, byte);
            break;
        }
        case Kind::Double: {
            const double number = input.ConsumeFloatingPoint<double>();
            const int width = input.ConsumeIntegralInRange(-300, 300);
            const int decimals = input.ConsumeIntegralInRange(-3, 70);
            const CString text = DoubleToString(number, width, decimals);
            CheckFormatted(number, width, decimals, text);
            value.text = text.Text();
            // Must append exactly what DoubleToString returned for the same arguments, as the
            // joined line is compared with that text.
            CSVAppendValue(line, number, width, decimals);
            break;
        }
        }
        values.push_back(value);
    }

    // Values on an empty line leave no delimiter: leading empty texts vanish into the first field.
    std::size_t first = 0;
    while (first < values.size() && values[first].text.empty())
        ++first;
    std::wstring joined;
    // Only leading empty texts are dropped. With ";" the texts "", "a" and "" give "a;", so the
    // last one still adds its delimiter.
    for (std::size_t i = first; i < values.size(); ++i)
        joined += (i == first ? L"" : delimiter) + values[i].text;
    Check(line.Text() == joined, "appended line");

    // Reading back needs fields that cannot hold or make the delimiter.
    if (delimiter.empty())
        return;
    // Texts were stripped above, so only numbers can end the check here, for example 2.5 under the
    // delimiter ".". The comparison of the whole line has already been made by then.
    for (const auto& value : values) {
        if (value.text.find_first_of(delimiter) != std::wstring::npos)
            return;
    }
    for (std::size_t i = first; i < values.size(); ++i) {
        // Field numbers count from the first value that is not empty, since the ones before it
        // left no trace in the line.
        const int n = static_cast<int>(i - first) + 1;
        CString text;
        Check(ParseCSVValue(line, n, text) && text.Text() == values[i].text, "text read back");
        if (values[i].kind == Kind::Int || values[i].kind == Kind::Byte) {
            int asInt = 0;
            // INT_MAX is the one integer that reads back correctly and is still reported as a
            // failure, because it doubles as the failure value.
            Check(ParseCSVValue(line, n, asInt) == (values[i].asInt != INT_MAX), "int read back");
            Check(asInt == values[i].asInt, "int value read back");
        }
        if (values[i].kind == Kind::Double) {
            double asDouble = 0;
            // The reference is the formatted text and not the original number, whose further
            // decimals are lost: 0.001 with two decimals reads back as zero.
            const ModelNumber model = ModelNumbers(values[i].text);
            Check(ParseCSVValue(line, n, asDouble) == model.ok, "double read back");
            Check(!model.ok || SameDouble(asDouble, std::wcstod(values[i].text.c_str(), nullptr)),
                  "double value read back");
        }
    }
    CString beyond;
    // With no values left the line is empty but still has one empty field, so the first missing
    // field is 2, not 1.
    Check(
        !ParseCSVValue(line, static_cast<int>(values.size() - first) + 1 + (values.size() == first), beyond),
        "field beyond the last");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::wstring delimiter = WideText(input.ConsumeRandomLengthString(3));
    // Has to come before both checks, which rely on this setting, and it replaces the delimiter
    // left by the previous input.
    SetCSVDelimiter(CString(delimiter));
    const int n = input.ConsumeIntegralInRange(-2, 40);
    const CString line(WideText(input.ConsumeRandomLengthString(200)));
    CheckField(line, delimiter, n);
    CheckRoundTrip(input, delimiter);
    return 0;
}
