// Runs a fuzz target once on every file of the folders (or the files) named
// on the command line, in name order, the way the fuzzer replays a corpus: a
// sanitizer report, a signal or an allocation the fuzzer would call out of
// memory fails the run, and the input last named is the one that did it.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// AddressSanitizer's hooks on every allocation (GCC ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*on_malloc)(const volatile void*, std::size_t), void (*on_free)(const volatile void*));

namespace {

// The fuzzer's own limit for one allocation is its memory limit, 200 MB.
constexpr std::size_t MOST_ALLOCATION_BYTES = 200u << 20;

void refuse_huge_allocation(const volatile void*, std::size_t size) {
    if (size > MOST_ALLOCATION_BYTES) {
        // Nothing that allocates may run in an allocation hook.
        const char message[] = "out of memory: one allocation of more than 200 MB\n";
        [[maybe_unused]] const auto written = write(STDERR_FILENO, message, sizeof message - 1);
        _exit(EXIT_FAILURE);
    }
}

void ignore_free(const volatile void*) {}

std::vector<std::filesystem::path> inputs_named(int argc, char** argv) {
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path named(argv[i]);
        if (!std::filesystem::is_directory(named)) {
            inputs.push_back(named);
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(named)) {
            if (entry.is_regular_file()) {
                inputs.push_back(entry.path());
            }
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::string read_input(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << path << '\n';
        std::exit(EXIT_FAILURE);
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
    __sanitizer_install_malloc_and_free_hooks(refuse_huge_allocation, ignore_free);
    const std::vector<std::filesystem::path> inputs = inputs_named(argc, argv);
    if (inputs.empty()) {
        std::cerr << "no inputs to replay\n";
        return EXIT_FAILURE;
    }
    for (const std::filesystem::path& input : inputs) {
        std::cout << "replaying " << input.string() << std::endl;
        const std::string bytes = read_input(input);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::cout << "replayed " << inputs.size() << " inputs" << std::endl;
    return EXIT_SUCCESS;
}
