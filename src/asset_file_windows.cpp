// Built for Windows.
#include "asset_file.hpp"

#include "fatal_error.hpp"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>

namespace {

// Lets unique_ptr close the handle on every way out, including a throw from fail_file.
struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

// Converts in two calls: the first only measures, the second fills. The length is passed
// explicitly, so no terminator is counted; the wstring supplies its own.
std::wstring wide(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                           nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                        length);
    return text;
}

// The common errors get fixed wording; the rest take the system's message, which may be in the
// user's language.
std::string error_text(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "no such file or directory";
    case ERROR_ACCESS_DENIED:
        return "permission denied";
    case ERROR_SHARING_VIOLATION:
        return "the file is in use by another program";
    default:
        return asset_file::lower_first(
            std::error_code(static_cast<int>(error), std::system_category()).message());
    }
}

// Nothing for a file on a disk; otherwise what the file is instead (a pipe, a
// console or a device such as NUL).
std::optional<std::string> irregular_kind(HANDLE file) {
    switch (GetFileType(file)) {
    case FILE_TYPE_DISK:
        return std::nullopt;
    case FILE_TYPE_PIPE:
        return "is a pipe, not a regular file";
    case FILE_TYPE_CHAR:
        return "is a character device, not a regular file";
    default:
        return "is not a regular file";
    }
}

}  // namespace

std::string read_asset_file(const std::string& path, const std::string& what,
                            std::uint64_t most_bytes) {
    const std::wstring name = wide(path);
    // Asked before opening, since CreateFileW without backup semantics fails on a directory with
    // access denied, which would hide the true reason. A failure here is left for CreateFileW to
    // report.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        fail_file(what, path, "is a directory");
    }
    // Sharing only reads makes the open fail while another program has the file open for writing,
    // and keeps new writers out until it is closed.
    const HANDLE opened = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        fail_file(what, path, error_text(GetLastError()));
    }
    // Owned only after the test above: INVALID_HANDLE_VALUE is not null, so unique_ptr would try
    // to close it.
    const FileHandle file(opened);
    if (const auto kind = irregular_kind(file.get())) {
        fail_file(what, path, *kind);
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        fail_file(what, path, error_text(GetLastError()));
    }
    const auto bytes = static_cast<std::uint64_t>(size.QuadPart);
    asset_file::check_size(bytes, most_bytes, what, path);
    return asset_file::read_to_end(bytes, most_bytes, what, path, [&](char* into, std::size_t room) {
        DWORD count = 0;
        // ReadFile takes a 32-bit count. Without the cap, a room of exactly 4 GiB would become 0
        // and the empty read would pass for the end of the file.
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(room, 1U << 30));
        // At the end of a file ReadFile succeeds with a count of 0, which is what stops
        // read_to_end.
        if (!ReadFile(file.get(), into, asked, &count, nullptr)) {
            fail_file(what, path, error_text(GetLastError()));
        }
        return static_cast<std::size_t>(count);
    });
}
