/*
 * Rewrites a run of pixels in place through one shared loop, which the public functions steer with
 * a lambda: one ignores the old word, the other ORs into it.
 */
#include "pixel_spans.hpp"

#include <cstring>

namespace {

// Copying through memcpy lets the same pixels be handled as 4-byte or 8-byte words without
// breaking the aliasing rules.
template <typename Word, typename Combine>
void rewrite_at(unsigned char* at, Word word, Combine combine) {
    Word old;
    std::memcpy(&old, at, sizeof old);
    old = combine(old, word);
    std::memcpy(at, &old, sizeof old);
}

// `combine(old, word)` gives each word's new value, for one pixel or two.
template <typename Combine>
void rewrite_pixels(std::uint32_t* first, std::size_t count, std::uint32_t value, Combine combine) {
    auto* at = reinterpret_cast<unsigned char*>(first);
    auto* const end = at + count * sizeof value;
    // Both halves hold the same value, so byte order does not matter.
    const std::uint64_t pair = (std::uint64_t{value} << 32) | value;
    // Pixels are 4-byte aligned, so a single one reaches 8-byte alignment; an empty run writes
    // nothing. Twelve pixels from an address ending in 4 go as 1, 8, 2 and 1.
    if (at != end && reinterpret_cast<std::uintptr_t>(at) % sizeof pair != 0) {
        rewrite_at(at, value, combine);
        at += sizeof value;
    }
    for (; end - at >= static_cast<std::ptrdiff_t>(4 * sizeof pair); at += 4 * sizeof pair) {
        rewrite_at(at, pair, combine);
        rewrite_at(at + sizeof pair, pair, combine);
        rewrite_at(at + 2 * sizeof pair, pair, combine);
        rewrite_at(at + 3 * sizeof pair, pair, combine);
    }
    for (; end - at >= static_cast<std::ptrdiff_t>(sizeof pair); at += sizeof pair) {
        rewrite_at(at, pair, combine);
    }
    // At most one pixel is left here.
    if (at != end) {
        rewrite_at(at, value, combine);
    }
}

}  // namespace

void fill_pixels(std::uint32_t* first, std::size_t count, std::uint32_t value) {
    rewrite_pixels(first, count, value, [](auto, auto word) { return word; });
}

void set_pixel_bits(std::uint32_t* first, std::size_t count, std::uint32_t bits) {
    rewrite_pixels(first, count, bits, [](auto old, auto word) { return old | word; });
}
