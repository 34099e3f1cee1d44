#pragma once

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

// The one pseudo-random generator that every car draws from. It is seeded
// once, from std::random_device, before its first draw.
std::mt19937& random_engine();

// Uniform integer in the half-open range [low, high); needs low < high.
int random_range(int low, int high);

// Uniform integer in the closed range [low, high]; needs low <= high.
int random_int(int low, int high);

// Uniformly chosen element of a non-empty list.
template <typename T>
const T& random_choice(const std::vector<T>& list) {
    if (list.empty()) {
        throw std::invalid_argument("random_choice of an empty list");
    }
    std::uniform_int_distribution<std::size_t> pick(0, list.size() - 1);
    return list[pick(random_engine())];
}

// For tests only: restart the shared generator from a fixed seed.
void reseed_random_for_testing(std::uint32_t seed);
