/*
 * Both integer draws end in random_int, which uses one engine built on first use.
 */
#include "random.hpp"

std::mt19937& random_engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

// Equal bounds throw: (3, 3) becomes (3, 2), which random_int rejects.
int random_range(int low, int high) { return random_int(low, high - 1); }

int random_int(int low, int high) {
    if (low > high) {
        throw std::invalid_argument("random_int with an empty range");
    }
    std::uniform_int_distribution<int> draw(low, high);
    return draw(random_engine());
}

void reseed_random_for_testing(std::uint32_t seed) { random_engine().seed(seed); }
