#include "resource_path.hpp"

#include "fatal_error.hpp"

#include <filesystem>
#include <system_error>

std::string resource_path(const std::string& relative_path) {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::current_path(error);
    if (error) {
        throw FatalError("cannot determine the current working directory: " + error.message());
    }
    // UTF-8 with "/" separators on every platform: what SDL expects in a file name.
    std::string joined = root.generic_u8string();
    if (joined.empty() || joined.back() != '/') {
        joined += '/';
    }
    return joined + relative_path;
}
