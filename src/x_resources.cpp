/*
 * Walks the resource text one line at a time and lets each line whose key matches replace the
 * result so far, which leaves the last one standing.
 */
#include "x_resources.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr std::string_view BLANKS = " \t\r";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(BLANKS);
    return text.substr(first, last - first + 1);
}

// A number and nothing else: the whole value read, finite and above zero.
std::optional<double> positive_number(std::string_view value) {
    const std::string text(trimmed(value));
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // Trailing text stops strtod early, so "96 dpi" is refused, and isfinite turns away the "inf"
    // and "nan" that strtod accepts.
    if (*end != '\0' || !std::isfinite(number) || number <= 0.0) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::optional<double> xft_dpi(std::string_view resources) {
    std::optional<double> dpi;
    while (!resources.empty()) {
        const auto end = resources.find('\n');
        const std::string_view line = resources.substr(0, end);
        // A last line without a newline leaves an empty view, which ends the loop.
        resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "Xft.dpi") {
            continue;
        }
        // An unreadable value clears an earlier good one: "Xft.dpi: 96" followed by "Xft.dpi: x"
        // gives none.
        dpi = positive_number(line.substr(colon + 1));
    }
    return dpi;
}
