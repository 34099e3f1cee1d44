#include "smooth_scaler.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

// x86-64 always has SSE2; elsewhere the same arithmetic runs a channel at a
// time, as it does where RCG_SCALE_WITHOUT_SSE2 is defined (the tests of that
// path, tests/scaler_paths/).
#if defined(__SSE2__) && !defined(RCG_SCALE_WITHOUT_SSE2)
#include <emmintrin.h>
#define RCG_SCALE_WITH_SSE2 1
#endif

namespace {

constexpr int FULL_WEIGHT = 256;

const std::uint32_t* row_of(const SDL_Surface& surface, int y) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(surface.pixels) +
                                                  y * surface.pitch);
}

std::uint32_t* row_of(SDL_Surface& surface, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(surface.pixels) + y * surface.pitch);
}

// Each channel of `a` and `b` blended as a * (256 - weight) + b * weight,
// rounded; every product and sum fits 16 bits (255 * 256 + 128).
std::uint32_t blend(std::uint32_t a, std::uint32_t b, int weight) {
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int first = static_cast<int>((a >> shift) & 0xff);
        const int second = static_cast<int>((b >> shift) & 0xff);
        const int channel = (first * (FULL_WEIGHT - weight) + second * weight + 128) >> 8;
        mixed |= static_cast<std::uint32_t>(channel) << shift;
    }
    return mixed;
}

#if RCG_SCALE_WITH_SSE2

void blend_rows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int width,
                int weight) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i rounding = _mm_set1_epi16(128);
    const __m128i first = _mm_set1_epi16(static_cast<short>(FULL_WEIGHT - weight));
    const __m128i second = _mm_set1_epi16(static_cast<short>(weight));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const auto half = [&](__m128i t, __m128i u) {
            const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(t, first), _mm_mullo_epi16(u, second));
            return _mm_srli_epi16(_mm_add_epi16(sum, rounding), 8);
        };
        const __m128i low = half(_mm_unpacklo_epi8(top, zero), _mm_unpacklo_epi8(bottom, zero));
        const __m128i high = half(_mm_unpackhi_epi8(top, zero), _mm_unpackhi_epi8(bottom, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
    for (; x < width; ++x) {
        out[x] = blend(a[x], b[x], weight);
    }
}

// `weights` holds, per column, its first pixel's weight four times and then
// its second's four times, matching the two pixels' eight channels as loaded.
template <typename Columns, typename Weights>
void scale_across(const std::uint32_t* source, std::uint32_t* out, const Columns& columns,
                  const Weights& weights, int begin, int end) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i rounding = _mm_set1_epi16(128);
    for (int x = begin; x < end; ++x) {
        const __m128i pair = _mm_loadl_epi64(
            reinterpret_cast<const __m128i*>(source + columns[x].first));
        const __m128i weighed =
            _mm_mullo_epi16(_mm_unpacklo_epi8(pair, zero),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights[x].data())));
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(weighed, _mm_srli_si128(weighed, 8)),
                                          rounding);
        const __m128i channels = _mm_srli_epi16(sum, 8);
        out[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(channels, zero)));
    }
}

#else

void blend_rows(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int width,
                int weight) {
    for (int x = 0; x < width; ++x) {
        out[x] = blend(a[x], b[x], weight);
    }
}

template <typename Columns, typename Weights>
void scale_across(const std::uint32_t* source, std::uint32_t* out, const Columns& columns,
                  const Weights&, int begin, int end) {
    for (int x = begin; x < end; ++x) {
        const auto& tap = columns[x];
        out[x] = blend(source[tap.first], source[tap.first + 1], tap.weight);
    }
}

#endif

}  // namespace

// Pixel centres line up: the area's pixel i has its centre over the source
// position (i + 0.5) * source / target - 0.5. Past the first or the last
// source pixel it takes that pixel alone. The second neighbour always exists:
// a tap's first pixel is never the source's last.
std::vector<SmoothScaler::Tap> SmoothScaler::taps(int source_length, int target_length) {
    std::vector<Tap> result(static_cast<std::size_t>(target_length));
    const int last_first = source_length - 2;
    for (int i = 0; i < target_length; ++i) {
        const double at = (i + 0.5) * source_length / target_length - 0.5;
        Tap tap;
        if (at >= last_first + 1) {
            tap = {last_first, FULL_WEIGHT};
        } else if (at > 0) {
            tap.first = static_cast<int>(std::floor(at));
            tap.weight = static_cast<std::uint16_t>(std::lround((at - tap.first) * FULL_WEIGHT));
        }
        result[static_cast<std::size_t>(i)] = tap;
    }
    return result;
}

void SmoothScaler::prepare(int source_width, int source_height, int width, int height) {
    if (source_width == source_width_ && source_height == source_height_ && width == width_ &&
        height == height_) {
        return;
    }
    source_width_ = source_width;
    source_height_ = source_height;
    width_ = width;
    height_ = height;
    columns_ = taps(source_width, width);
    rows_ = taps(source_height, height);
    column_weights_.resize(columns_.size());
    for (std::size_t x = 0; x < columns_.size(); ++x) {
        const auto first = static_cast<std::uint16_t>(FULL_WEIGHT - columns_[x].weight);
        const std::uint16_t second = columns_[x].weight;
        column_weights_[x] = {first, first, first, first, second, second, second, second};
    }
    for (auto& row : across_) {
        row.assign(static_cast<std::size_t>(width), 0);
    }
}

// The area's pixels [begin, end) along one side that blend a source pixel of
// [source_begin, source_end): those whose first tap is from the pixel before
// source_begin to the last one.
SmoothScaler::Span SmoothScaler::depending_on(const std::vector<Tap>& taps, int source_begin,
                                              int source_end) {
    const auto first_at_least = [&](int first) {
        return static_cast<int>(
            std::partition_point(taps.begin(), taps.end(),
                                 [first](const Tap& tap) { return tap.first < first; }) -
            taps.begin());
    };
    return {first_at_least(source_begin - 1), first_at_least(source_end)};
}

// The source row `y` scaled across over `columns` of the area: rows
// alternate between the two slots, so that the next row of the area finds
// the row it shares with this one.
const std::uint32_t* SmoothScaler::scaled_row(const SDL_Surface& source, int y, Span columns) {
    const int slot = y % 2;
    if (across_row_[slot] != y) {
        scale_across(row_of(source, y), across_[slot].data(), columns_, column_weights_,
                     columns.begin, columns.end);
        across_row_[slot] = y;
    }
    return across_[slot].data();
}

SDL_Rect SmoothScaler::scale(const SDL_Surface& source, SDL_Surface& target,
                             const SDL_Rect& area) {
    return scale(source, target, area, {0, 0, source.w, source.h});
}

SDL_Rect SmoothScaler::scale(const SDL_Surface& source, SDL_Surface& target, const SDL_Rect& area,
                             const SDL_Rect& changed) {
    if (area.w <= 0 || area.h <= 0 || source.w < 2 || source.h < 2) {
        return {};
    }
    prepare(source.w, source.h, area.w, area.h);
    const Span columns = depending_on(columns_, changed.x, changed.x + changed.w);
    const Span rows = depending_on(rows_, changed.y, changed.y + changed.h);
    const auto count = static_cast<std::size_t>(columns.end - columns.begin);
    if (count == 0 || rows.end <= rows.begin) {
        return {};
    }
    across_row_ = {-1, -1};  // scaled over other columns, or drawn on since
    for (int y = rows.begin; y < rows.end; ++y) {
        const Tap& tap = rows_[static_cast<std::size_t>(y)];
        const std::uint32_t* top = scaled_row(source, tap.first, columns) + columns.begin;
        std::uint32_t* out = row_of(target, area.y + y) + area.x + columns.begin;
        if (tap.weight == 0) {
            std::memcpy(out, top, count * sizeof(std::uint32_t));
        } else {
            blend_rows(top, scaled_row(source, tap.first + 1, columns) + columns.begin, out,
                       static_cast<int>(count), tap.weight);
        }
    }
    return {area.x + columns.begin, area.y + rows.begin, columns.end - columns.begin,
            rows.end - rows.begin};
}
