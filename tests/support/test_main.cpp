#include "media.hpp"

#include <SDL_stdinc.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The media libraries stay up for the whole test run, on drivers that need no
// display and no sound card.
class MediaEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // SDL reads these through SDL_getenv, which SDL_setenv serves on every platform.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
        media_ = std::make_unique<MediaLibraries>();
    }
    void TearDown() override { media_.reset(); }

private:
    std::unique_ptr<MediaLibraries> media_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new MediaEnvironment);
    return RUN_ALL_TESTS();
}
