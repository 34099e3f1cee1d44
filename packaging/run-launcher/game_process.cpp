/*
 * Forks, turns the child into the game, and waits in the parent, passing quit signals on. A pipe
 * tells the parent whether exec worked: a successful exec closes the child's write end, so the
 * read returns 0, while a failed one sends errno through it.
 */
#include "game_process.hpp"

#include "launch_error.hpp"
#include "unique_fd.hpp"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

// In the forked process: becomes the game, or reports errno through REPORT_FD and ends.
[[noreturn]] void become_game(int folder_fd, pid_t launcher, const QuitSignals& signals,
                              int report_fd) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The launcher may have died before the parent-death signal was set.
  if (::getppid() != launcher) ::_exit(127);
  // Done before exec, because a blocked mask and ignored signals would carry over into the game.
  signals.restore_for_child();
  char game[] = "racing-car-game";
  char* const arguments[] = {game, nullptr};
  int error = 0;
  if (::fchdir(folder_fd) == 0) {
    ::execv("./racing-car-game", arguments);
  }
  error = errno;
  while (::write(report_fd, &error, sizeof error) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

int exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  // A game ended by signal 11 gives 139.
  return 128 + WTERMSIG(wait_status);
}

}  // namespace

int run_game(int folder_fd, const std::string& folder_path, const QuitSignals& signals) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    throw LaunchError("cannot start the game: " + system_reason(errno));
  }
  UniqueFd report_read(report[0]);
  UniqueFd report_write(report[1]);
  // Taken before the fork, so that the child can tell whether its parent is still this process.
  const pid_t launcher = ::getpid();
  const pid_t game = ::fork();
  if (game < 0) throw LaunchError("cannot start the game: " + system_reason(errno));
  if (game == 0) become_game(folder_fd, launcher, signals, report_write.get());
  // While the parent held its own write end, the read below would never see the end of the pipe.
  report_write.reset();

  int exec_error = 0;
  ssize_t got = 0;
  do {
    got = ::read(report_read.get(), &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  int wait_status = 0;
  if (got == sizeof exec_error) {
    // Reaps the failed child before reporting.
    while (::waitpid(game, &wait_status, 0) < 0 && errno == EINTR) {
    }
    throw LaunchError("cannot start the game in " + folder_path + ": " + system_reason(exec_error));
  }

  while (true) {
    // Polled before each wait, as SIGCHLD need not mean that the game has ended.
    if (::waitpid(game, &wait_status, WNOHANG) == game) return exit_status_of(wait_status);
    if (signals.wait() != SIGCHLD) ::kill(game, SIGTERM);
  }
}
