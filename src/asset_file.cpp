/*
 * Holds the size bound and the read loop, leaving the platform's read call to read_some.
 * check_size has to come first: read_to_end allocates size bytes at once and relies on size being
 * within most_bytes.
 */
#include "asset_file.hpp"

#include "fatal_error.hpp"

#include <algorithm>

namespace asset_file {

namespace {

std::string more_than(std::uint64_t most_bytes) {
    return "more than the " + std::to_string(most_bytes) +
           " bytes that the game reads of such a file";
}

}  // namespace

void check_size(std::uint64_t size, std::uint64_t most_bytes, const std::string& what,
                const std::string& path) {
    if (size > most_bytes) {
        fail_file(what, path,
               "the file is " + std::to_string(size) + " bytes, " + more_than(most_bytes));
    }
}

std::string read_to_end(std::uint64_t size, std::uint64_t most_bytes, const std::string& what,
                        const std::string& path,
                        const std::function<std::size_t(char*, std::size_t)>& read_some) {
    // The file may have grown since it was measured, so reading goes on to
    // its end, but never past one byte more than the bound.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t filled = 0;
    while (true) {
        // Growing a full buffer here means read_some is not asked for zero bytes, so a count of 0
        // can only mean the end.
        if (filled == bytes.size()) {
            if (bytes.size() > most_bytes) {
                fail_file(what, path, "the file holds " + more_than(most_bytes));
            }
            // With a bound of 1000 and a full buffer of 900, this grows to 1001; filling that last
            // byte proves the file too long.
            bytes.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(most_bytes + 1, bytes.size() + 65536)));
        }
        const std::size_t count = read_some(&bytes[filled], bytes.size() - filled);
        if (count == 0) {
            break;
        }
        filled += count;
    }
    // Drops the unused tail, also when the file shrank after it was measured.
    bytes.resize(filled);
    if (bytes.empty()) {
        fail_file(what, path, "the file is empty");
    }
    return bytes;
}

std::string lower_first(std::string text) {
    // Only ASCII capitals change, whatever the locale.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

}  // namespace asset_file
