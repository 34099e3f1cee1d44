// Writes a valid file, its damaged variants and the small ones of its hostile
// variants (tests/reliability's generator, from a fixed seed) into a folder,
// one file each: the seed corpus of a fuzz target. tests/fuzz/make_seeds runs it.
#include "damaged_files.hpp"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t SEED = 1717;
// Larger seeds slow every mutation of the fuzzer down.
constexpr std::size_t MOST_SEED_BYTES = 64 * 1024;

// "IHDR declaring width 0" becomes "ihdr-declaring-width-0".
std::string file_name_for(const std::string& variant) {
    std::string name;
    for (const char c : variant) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!name.empty() && name.back() != '-') {
            name += '-';
        }
    }
    while (!name.empty() && name.back() == '-') {
        name.pop_back();
    }
    return name;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

struct Target {
    FileKind kind;
    Reader reader;
};

const std::map<std::string, Target> TARGETS = {
    {"picture", {FileKind::png, Reader::picture}},
    {"sound", {FileKind::wav, Reader::sound}},
    {"music", {FileKind::wav, Reader::music}},
    {"font", {FileKind::font, Reader::font}},
};

// The file contents of a variant, or nothing where it is no small regular file.
std::vector<std::pair<std::string, std::string>> seeds_of(const Target& target,
                                                          const std::string& original,
                                                          const Donors& donors) {
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const DamagedFile& variant : damaged_variants(original, target.kind, donors, SEED)) {
        seeds.emplace_back(variant.name, variant.bytes);
    }
    for (const HostileFile& variant : hostile_variants(target.reader, original, SEED)) {
        if (variant.shape == Shape::bytes) {
            seeds.emplace_back("hostile " + variant.name, variant.bytes);
        }
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7 || TARGETS.count(argv[1]) == 0) {
        std::cerr << "usage: " << argv[0]
                  << " picture|sound|music|font ORIGINAL PNG_DONOR WAV_DONOR FONT_DONOR"
                     " OUTPUT_DIR\n";
        return 2;
    }
    const Target& target = TARGETS.at(argv[1]);
    const std::string original = read_file(argv[2]);
    const Donors donors{read_file(argv[3]), read_file(argv[4]), read_file(argv[5])};
    const std::filesystem::path output(argv[6]);
    std::filesystem::create_directories(output);
    const std::string prefix = std::filesystem::path(argv[2]).stem().string() + "-";
    write_file(output / (prefix + "valid"), original);
    int written = 1;
    for (const auto& [name, bytes] : seeds_of(target, original, donors)) {
        if (bytes.empty() || bytes.size() > MOST_SEED_BYTES) {
            continue;  // the fuzzer tries the empty input by itself
        }
        write_file(output / (prefix + file_name_for(name)), bytes);
        ++written;
    }
    std::cout << written << " files in " << output.string() << '\n';
    return 0;
}
