// The launcher of racing-car-game-VERSION-linux-x86_64.run: the front of the file, which
// carries the game and its assets behind it (bundle.hpp). With no option it checks the whole
// file, unpacks the game into a private folder of its own under TMPDIR and plays it there;
// when the game ends, however it ends, that folder goes, and nothing else is written or
// removed anywhere. Each failure is one line on stderr and exit status 1.
#include "bundle.hpp"
#include "game_process.hpp"
#include "launch_error.hpp"
#include "private_folder.hpp"
#include "quit_signals.hpp"
#include "temp_root.hpp"
#include "unique_fd.hpp"
#include "unpack.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int usage_status = 2;

void print_help(const std::string& run_name) {
  std::printf(
      "Racing Car Game for 64-bit x86 Linux with glibc 2.31 or later.\n"
      "\n"
      "Usage: %s [--extract DIR | --help]\n"
      "\n"
      "With no option it checks that this file is whole, unpacks the game into a new\n"
      "private folder under $TMPDIR (or /tmp), plays it there and removes that folder\n"
      "when the game ends, however it ends. A folder left by a copy that was killed is\n"
      "removed at the next start. It writes nothing anywhere else. Where TMPDIR cannot\n"
      "take the game (missing, read-only, full, or mounted noexec) it says so and exits\n"
      "with status 1: start it as TMPDIR=<another folder> %s\n"
      "\n"
      "  --extract DIR  unpack the game (racing-car-game and assets/) into DIR, a new\n"
      "                 or empty folder, without playing; it removes nothing there.\n"
      "                 Play it with: cd DIR && ./racing-car-game\n"
      "  --help         print this text\n",
      run_name.c_str(), run_name.c_str());
}

int usage(const std::string& run_name) {
  std::fprintf(stderr, "usage: %s [--extract DIR | --help]\n", run_name.c_str());
  return usage_status;
}

// The launcher's own file; its name as called when /proc is not there.
std::string own_file(const char* called_as) {
  return ::access("/proc/self/exe", R_OK) == 0 ? "/proc/self/exe" : called_as;
}

// Standard streams that were closed are opened on /dev/null, so that no file the launcher
// opens takes their place.
void open_closed_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0) continue;
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0 && null_fd != fd) ::close(null_fd);
  }
}

bool is_empty_folder(int folder_fd) {
  DIR* listing = ::fdopendir(::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0));
  if (listing == nullptr) return false;
  bool empty = true;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) empty = false;
  }
  ::closedir(listing);
  return empty;
}

// Unpacks into DIR, which it makes, or which must be empty; on a failure it removes what it
// made (DIR too if it made it), and never anything else.
int extract(const Bundle& bundle, const std::string& dir) {
  const bool made = ::mkdir(dir.c_str(), 0755) == 0;
  if (!made && errno != EEXIST) throw LaunchError("cannot make " + dir + ": " + system_reason(errno));
  const UniqueFd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) throw LaunchError("cannot open " + dir + ": " + system_reason(errno));
  if (!made && !is_empty_folder(folder.get())) {
    throw LaunchError(dir + " is not empty: unpack into a new or empty folder (nothing was changed)");
  }
  try {
    unpack(bundle.entries(), folder.get(), dir);
  } catch (const LaunchError&) {
    if (made) ::rmdir(dir.c_str());
    throw;
  }
  return 0;
}

int play(const Bundle& bundle, const std::string& run_name, const QuitSignals& signals) {
  const TempRoot root(run_name);
  remove_leftover_folders(root);
  root.check_room(bundle.entries());
  const PrivateFolder folder(root);
  unpack(bundle.entries(), folder.fd(), folder.path());
  if (const int signal_number = signals.take_pending()) return 128 + signal_number;
  return run_game(folder.fd(), folder.path(), signals);
}

}  // namespace

int main(int argc, char** argv) {
  open_closed_standard_streams();
  const std::string run_name = argc > 0 && argv[0] != nullptr ? argv[0] : "racing-car-game.run";
  const std::string option = argc > 1 ? argv[1] : "";
  if (argc == 2 && option == "--help") {
    print_help(run_name);
    return 0;
  }
  const bool extracting = argc == 3 && option == "--extract" && argv[2][0] != '\0';
  if (argc > 1 && !extracting) return usage(run_name);
  try {
    const QuitSignals signals;
    const Bundle bundle(own_file(run_name.c_str()), run_name);
    if (extracting) return extract(bundle, argv[2]);
    return play(bundle, run_name, signals);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Racing Car Game: %s\n", error.what());
    return 1;
  }
}
