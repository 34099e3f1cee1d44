/*
 * Reads the bytes within the kind's bound, then lets its check, if it has one, refuse them.
 */
#include "asset_kind.hpp"

#include "asset_file.hpp"

std::string read_checked_asset(const std::string& path, const AssetKind& kind) {
    std::string bytes = read_asset_file(path, kind.failure, kind.most_bytes);
    if (kind.refusal) {
        if (const auto reason = kind.refusal(bytes)) {
            fail_file(kind.failure, path, *reason);
        }
    }
    return bytes;
}
