#pragma once

#include <SDL_mixer.h>

#include <string>

// Starts SDL's video, audio and game controllers, PNG decoding and fonts for
// the life of the object, and shuts them down when it goes. Starting never
// ends the program by itself: a part that failed to start shows at its first
// use, and game controllers that did not start leave the keyboard.
class MediaLibraries {
public:
    MediaLibraries();
    ~MediaLibraries();
    MediaLibraries(const MediaLibraries&) = delete;
    MediaLibraries& operator=(const MediaLibraries&) = delete;
};

// Sample frames per audio buffer: about 23 ms at 44.1 kHz, so sounds start promptly.
inline constexpr int AUDIO_BUFFER_FRAMES = 1024;
// Enough that the crash, collision and engine sounds of four cars never find every channel busy.
inline constexpr int MIXING_CHANNELS = 16;

// The music and each sound effect are each mastered close to full scale, so
// they play quieter to leave headroom when they sound together.
inline constexpr int MUSIC_VOLUME = MIX_MAX_VOLUME * 3 / 8;
inline constexpr int EFFECT_VOLUME = MIX_MAX_VOLUME / 2;

// Whether SDL_VIDEODRIVER (or its hint) asks for a driver that shows nothing
// to anyone (dummy, offscreen, evdev).
bool windowless_video_requested();

bool audio_is_open();
// Closes the audio device and the game controllers, and with them the threads
// that SDL runs for them, for good: the game is failing and needs neither.
void stop_sound_and_controllers();
// Why the audio device did not open, kept from the moment it failed.
std::string audio_open_error();
// Throws the fatal report, opening with `what`, where the video subsystem did
// not start.
void require_video(const std::string& what);
// Shuts the video subsystem down and starts it again, for a second try at the
// window with other settings; throws the fatal report, opening with `what`,
// where it does not start again.
void restart_video(const std::string& what);
// Whether the video driver in use shows nothing to anyone (SDL's dummy or
// offscreen driver, as in the tests and headless runs).
bool video_shows_no_window();
