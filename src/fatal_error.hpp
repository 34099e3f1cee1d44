#pragma once

#include <stdexcept>
#include <string>

// The one way a failure ends the program: thrown wherever something fails,
// caught once in main and reported there (fatal_report.hpp), and turned into
// exit status 1.
class FatalError : public std::runtime_error {
public:
    explicit FatalError(const std::string& what) : std::runtime_error(what) {}
};

// SDL's own text for the failure it met last, or a note that it gave none.
std::string sdl_error_text();

// Throws a FatalError whose message is `what` followed by SDL's own error text.
[[noreturn]] void fail_sdl(const std::string& what);

// Throws a FatalError naming the file at `path`, with SDL's own error text.
[[noreturn]] void fail_file(const std::string& what, const std::string& path);

// Throws a FatalError naming the file at `path`, with the reason it was refused.
[[noreturn]] void fail_file(const std::string& what, const std::string& path,
                            const std::string& reason);
