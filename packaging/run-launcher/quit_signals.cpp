/*
 * Blocks the quit signals and SIGCHLD, so that they stay pending until they are asked for.
 * take_pending polls for quit signals, and wait sleeps until one of the held signals comes. The
 * constructor saves the first mask and SIGPIPE disposition, which restore_for_child puts back
 * after a fork.
 */
#include "quit_signals.hpp"

#include <array>
#include <cerrno>

namespace {

constexpr std::array<int, 4> quit_signal_numbers = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// A signal set to be ignored may be dropped instead of staying pending, so the held ones get this
// empty handler.
void take_nothing(int) {}

bool started_ignored(int signal_number) {
  struct sigaction current {};
  return ::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void catch_held(int signal_number) {
  struct sigaction action {};
  action.sa_handler = take_nothing;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

}  // namespace

QuitSignals::QuitSignals() {
  ::sigemptyset(&held_);
  ::sigemptyset(&quit_);
  for (const int signal_number : quit_signal_numbers) {
    // Left out of both sets, so its ignored disposition is not touched here or in the child.
    if (started_ignored(signal_number)) continue;
    ::sigaddset(&held_, signal_number);
    ::sigaddset(&quit_, signal_number);
  }
  ::sigaddset(&held_, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &held_, &original_mask_);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (::sigismember(&held_, signal_number) == 1) catch_held(signal_number);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &original_pipe_);
}

int QuitSignals::take_pending() const {
  sigset_t pending;
  ::sigpending(&pending);
  // With several pending, this array's order decides, and one call takes one signal.
  for (const int signal_number : quit_signal_numbers) {
    if (::sigismember(&quit_, signal_number) == 1 && ::sigismember(&pending, signal_number) == 1) {
      sigset_t one;
      ::sigemptyset(&one);
      ::sigaddset(&one, signal_number);
      // A zero timeout takes the pending signal without sleeping.
      const timespec now{0, 0};
      ::sigtimedwait(&one, nullptr, &now);
      return signal_number;
    }
  }
  return 0;
}

int QuitSignals::wait() const {
  while (true) {
    const int signal_number = ::sigwaitinfo(&held_, nullptr);
    // A failed or interrupted wait is simply tried again.
    if (signal_number > 0) return signal_number;
  }
}

// The mask comes last: a signal that arrives in between then meets the default action, not the
// empty handler that would swallow it.
void QuitSignals::restore_for_child() const {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigemptyset(&default_action.sa_mask);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (::sigismember(&held_, signal_number) == 1) ::sigaction(signal_number, &default_action, nullptr);
  }
  ::sigaction(SIGPIPE, &original_pipe_, nullptr);
  ::sigprocmask(SIG_SETMASK, &original_mask_, nullptr);
}
