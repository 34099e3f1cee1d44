#pragma once
// The signals that ask the launcher to quit: SIGHUP (the terminal closed), SIGINT (Ctrl-C),
// SIGQUIT (Ctrl-\) and SIGTERM. They are held back from the start (blocked, then taken with
// sigwaitinfo), so that none stops the launcher half-way through unpacking or cleaning up;
// one that the launcher was started with ignored (nohup) stays ignored, for the game too.
// SIGCHLD is held back with them, so that the game's end is taken the same way. SIGPIPE is
// ignored: a closed stderr must not stop the clean-up.
#include <signal.h>

class QuitSignals {
 public:
  QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // The first quit signal that has arrived and not yet been taken, or 0.
  int take_pending() const;
  // Waits for a quit signal or SIGCHLD; returns its number.
  int wait() const;
  // In the game's process before exec: the dispositions and mask the launcher was started with.
  void restore_for_child() const;

 private:
  sigset_t held_{};
  sigset_t quit_{};
  sigset_t original_mask_{};
  struct sigaction original_pipe_ {};
};
