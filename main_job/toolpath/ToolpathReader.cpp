/*
 * Turns toolpath text into runs of points and mark positions, or throws a ToolpathError naming the
 * offending line. parseToolpath cuts the text line by line, drops the comment, splits the rest
 * into tokens and picks the record kind from the first token; a LineParser carries the line number
 * into the error messages. readToolpathFile gathers the bytes under the size limits and then hands
 * the whole text to parseToolpath. Tokens are views into the caller's text, while the returned
 * Toolpath holds its own numbers, so the text may go away afterwards.
 */
#include "ToolpathReader.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace ToolpathText {

namespace {

constexpr std::size_t kPointNumbers = 6;
constexpr std::size_t kRunNumbers = 3;
constexpr std::size_t kMaxQuotedChars = 24; // of a bad token quoted in a message

// A carriage return counts as blank, so lines ending in "\r\n" parse like those ending in "\n".
// The newline itself is not listed because lines are split on it before they get here.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The tokens point into the line and are valid as long as its characters are.
std::vector<std::string_view> tokensOf(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) {
            ++i;
        }
        // After trailing blanks the first inner loop has already reached the end, so start equals
        // i; without this test "mark " would yield an extra empty token.
        if (i > start) {
            tokens.push_back(line.substr(start, i - start));
        }
    }
    return tokens;
}

// The token as a message can show it: shortened, with unprintable bytes as '?'.
std::string quoted(std::string_view token) {
    std::string shown = "'";
    // isprint is undefined for negative values, hence the cast for bytes above 127.
    for (char c : token.substr(0, kMaxQuotedChars)) {
        shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    }
    return shown + (token.size() > kMaxQuotedChars ? "...'" : "'");
}

// The whole token as a number, with an optional leading '+'; invalid_argument unless all of it is one.
std::errc parse(std::string_view token, double& value) {
    // from_chars rejects a leading plus, so it is removed here. "+-5" keeps its plus and is
    // refused, where stripping would have turned it into -5; a lone "+" is refused as well.
    if (token.size() > 1 && token[0] == '+' && token[1] != '-') {
        token.remove_prefix(1);
    }
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // Stopping early means trailing characters: "1.5x" is invalid. "1e999" is consumed whole, so
    // it keeps result_out_of_range and can be told apart from something that is no number.
    return end == token.data() + token.size() ? error : std::errc::invalid_argument;
}

// A positive normal float: what the engine can halve and square without reaching zero or infinity.
bool isPositiveNormalFloat(float value) {
    // Pins the 1.18e-38 that parseToolpath quotes in its message for a bad width or height.
    static_assert(std::numeric_limits<float>::min() > 1.17e-38f &&
                  std::numeric_limits<float>::min() < 1.18e-38f);
    // The comparison drops zero, negatives and NaN; isnormal drops subnormals and infinity.
    return value > 0.0f && std::isnormal(value);
}

// Stands outside LineParser because readToolpathFile needs the same message while it is still
// reading bytes.
[[noreturn]] void failTooLong(std::size_t lineNumber) {
    throw ToolpathError("toolpath line " + std::to_string(lineNumber) + ": longer than " +
                        std::to_string(kMaxLineBytes) + " bytes");
}

class LineParser {
public:
    explicit LineParser(std::size_t lineNumber) : lineNumber_(lineNumber) {}

    [[noreturn]] void fail(const std::string& what) const {
        throw ToolpathError("toolpath line " + std::to_string(lineNumber_) + ": " + what);
    }

    // An out-of-range value still counts as a number, so a line starting with "1e999" goes to the
    // point branch and is reported as out of range, not as an unknown record.
    static bool isNumber(std::string_view token) {
        double value = 0.0;
        return parse(token, value) != std::errc::invalid_argument;
    }

    double number(std::string_view token) const {
        double value = 0.0;
        const std::errc error = parse(token, value);
        if (error == std::errc::invalid_argument) {
            fail(quoted(token) + " is not a number");
        }
        // from_chars also accepts "inf" and "nan", which isfinite catches. The last test refuses
        // values such as 1e39 that fit a double but not a float.
        if (error == std::errc::result_out_of_range || !std::isfinite(value) ||
            std::abs(value) > std::numeric_limits<float>::max()) {
            fail("number out of range: " + quoted(token));
        }
        return value;
    }

    // The count is checked before the values, so a short line is reported as such even if it also
    // holds a bad token. first must not exceed tokens.size(), or the unsigned subtraction wraps;
    // the callers pass 0 or 1 for a line with at least one token.
    std::vector<double> numbers(const std::vector<std::string_view>& tokens, std::size_t first,
                                std::size_t expected, std::string_view after) const {
        const std::size_t found = tokens.size() - first;
        if (found != expected) {
            fail("expected " + std::to_string(expected) + " numbers" + std::string(after) + ", found " +
                 std::to_string(found));
        }
        std::vector<double> values;
        for (std::size_t t = first; t < tokens.size(); ++t) {
            values.push_back(number(tokens[t]));
        }
        return values;
    }

private:
    std::size_t lineNumber_;
};

} // namespace

std::size_t Toolpath::pointCount() const {
    std::size_t count = 0;
    for (const Run& run : runs) {
        count += run.points.size();
    }
    return count;
}

Toolpath parseToolpath(std::string_view text) {
    Toolpath toolpath;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // On a last line without a newline, end is npos and npos + 1 would wrap to 0, giving the
        // same text again without end; the empty view stops the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Measured before the comment is cut, so comment bytes count towards the limit, as they do
        // in readToolpathFile.
        if (line.size() > kMaxLineBytes) {
            failTooLong(lineNumber);
        }
        line = line.substr(0, line.find('#'));

        const std::vector<std::string_view> tokens = tokensOf(line);
        if (tokens.empty()) {
            continue;
        }
        const LineParser parser(lineNumber);
        if (tokens[0] == "run") {
            const std::vector<double> v = parser.numbers(tokens, 1, kRunNumbers, " after 'run'");
            // Tested after rounding to float: 1e-40 is an ordinary double but subnormal as a
            // float, so it is refused. number() has already ensured that the conversion cannot
            // overflow.
            if (!isPositiveNormalFloat(float(v[0])) || !isPositiveNormalFloat(float(v[1]))) {
                parser.fail("bead width and height must be positive, at least 1.18e-38 in float");
            }
            Run run;
            run.parameters.width = v[0];
            run.parameters.height = v[1];
            run.parameters.heightOffset = v[2];
            toolpath.runs.push_back(std::move(run));
        } else if (tokens[0] == "mark") {
            if (tokens.size() != 1) {
                parser.fail("expected nothing after 'mark', found " + quoted(tokens[1]));
            }
            // The mark stores a run count, not a run index: after two runs it is 2, the boundary
            // before runs[2]. A mark ahead of the first run stores 0, and repeated marks store
            // equal values.
            toolpath.marks.push_back(toolpath.runs.size());
        } else if (parser.isNumber(tokens[0])) {
            const std::vector<double> v = parser.numbers(tokens, 0, kPointNumbers, "");
            if (toolpath.runs.empty()) {
                parser.fail("point before the first 'run' line");
            }
            const float ax = float(v[3]), ay = float(v[4]), az = float(v[5]);
            // Checked apart from the squared length to give a clearer message; components such as
            // 1e-50 round to zero in float and end here too.
            if (ax == 0.0f && ay == 0.0f && az == 0.0f) {
                parser.fail("the height axis has zero length");
            }
            // A nonzero axis can still fail: a length of 1e-20 squares to the subnormal 1e-40, and
            // 1e20 squares to infinity.
            if (!isPositiveNormalFloat(ax * ax + ay * ay + az * az)) {
                parser.fail("the height axis is too short or too long: its squared length is not a normal "
                            "float");
            }
            Fieldcore::ToolpathPoint point{};
            // Position and axis are stored as read; the axis is not normalised, and the float
            // copies above serve the checks alone.
            point.position = {v[0], v[1], v[2]};
            point.heightAxis = {v[3], v[4], v[5]};
            toolpath.runs.back().points.push_back(point);
        } else {
            parser.fail("expected 'run', 'mark' or " + std::to_string(kPointNumbers) + " numbers, found " +
                        quoted(tokens[0]));
        }
    }
    return toolpath;
}

Toolpath readToolpathFile(const std::string& path) {
    // Binary mode keeps the bytes as stored, so the limits count what is in the file.
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        throw ToolpathError("cannot read toolpath file '" + path + "': " + std::strerror(errno));
    }
    // Read in pieces, checking the bounds as the bytes come, so that an endless source (a device, a pipe)
    // fails at its first overlong line instead of filling memory.
    std::string text;
    // Both counters live outside the loop because a line may straddle pieces: 100 bytes at the end
    // of one piece and 50 before the newline in the next make a line of 150.
    std::size_t lineNumber = 1;
    std::size_t lineBytes = 0;
    char piece[1 << 16];
    // The last, partly filled piece makes read() fail although bytes arrived; gcount() keeps it
    // from being lost. The read after that delivers nothing and ends the loop.
    while (file.read(piece, sizeof(piece)) || file.gcount() > 0) {
        const std::size_t got = static_cast<std::size_t>(file.gcount());
        for (const char* at = piece; at < piece + got;) {
            const char* newline = static_cast<const char*>(std::memchr(at, '\n', piece + got - at));
            lineBytes += static_cast<std::size_t>((newline ? newline : piece + got) - at);
            if (lineBytes > kMaxLineBytes) {
                failTooLong(lineNumber);
            }
            // The rest of the piece belongs to an unfinished line, so lineBytes is kept for the
            // next piece.
            if (newline == nullptr) {
                break;
            }
            ++lineNumber;
            lineBytes = 0;
            at = newline + 1;
        }
        // Checked before appending, so the text does not grow past the limit; a file of exactly
        // kMaxFileBytes passes.
        if (text.size() + got > kMaxFileBytes) {
            throw ToolpathError("toolpath file '" + path + "' is larger than " +
                                std::to_string(kMaxFileBytes >> 20) + " MiB");
        }
        text.append(piece, got);
    }
    // The loop ends alike at the end of the file and on a read error; without this test a partly
    // read file would be parsed as if it were complete.
    if (file.bad()) {
        throw ToolpathError("cannot read toolpath file '" + path + "': " + std::strerror(errno));
    }
    return parseToolpath(text);
}

} // namespace ToolpathText
