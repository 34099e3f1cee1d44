#pragma once

#include <cstddef>
#include <cstdint>

// Rows of 32-bit pixels rewritten eight bytes at a time where they are aligned
// so, and four such words to a turn of the loop. A loop of single-pixel stores
// runs at about a quarter of that speed in the browser's WebAssembly on rows
// as narrow as a lane dash's (docs/performance.md); on the desktop the
// compiler makes as good a loop of either.

// Sets the `count` pixels from `first` to `value`.
void fill_pixels(std::uint32_t* first, std::size_t count, std::uint32_t value);

// Sets the `bits` in each of the `count` pixels from `first`.
void set_pixel_bits(std::uint32_t* first, std::size_t count, std::uint32_t bits);
