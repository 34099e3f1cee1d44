#pragma once

#include <SDL_pixels.h>

#include <filesystem>
#include <string>

// A temporary asset root that the test runs in: the working directory while it
// lives, holding either the game's real assets or small ones of known sizes.
class AssetRoot {
public:
    enum class Contents { small, real };

    explicit AssetRoot(Contents contents = Contents::small);
    ~AssetRoot();
    AssetRoot(const AssetRoot&) = delete;
    AssetRoot& operator=(const AssetRoot&) = delete;

    std::filesystem::path dir() const { return dir_; }
    // The file as the game names it: UTF-8 with "/" separators.
    std::string path(const std::string& relative) const;

    // Writes an opaque PNG of one colour.
    void write_png(const std::string& relative, int width, int height,
                   SDL_Color color = {200, 40, 40, 255}) const;
    // Writes a short, quiet 16-bit mono WAV.
    void write_wav(const std::string& relative) const;
    void write_file(const std::string& relative, const std::string& bytes) const;
    void make_directory(const std::string& relative) const;
    void remove(const std::string& relative) const;
    // Leaves exactly one car picture, of the given size, in the car directory.
    void only_car(int width, int height, SDL_Color color = {200, 40, 40, 255}) const;

private:
    void fill_small() const;

    std::filesystem::path dir_;
    std::filesystem::path previous_dir_;
};

// The repository's own assets directory.
std::filesystem::path real_assets_dir();
