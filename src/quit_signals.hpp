#pragma once

// Makes the signals by which the system asks the program to end (SIGTERM,
// SIGINT and SIGHUP, where the platform has them) quit requests that no
// event can crowd out, and makes a write to a pipe whose reader has gone an
// error rather than the end of the program (SIGPIPE). A signal that was
// ignored when the program started stays ignored. Call once, before the media
// libraries start (SDL then leaves these signals to the game).
void catch_quit_signals();

// True once one of those signals has arrived.
bool quit_signal_received();
