// Built for POSIX systems: every build but Windows and the browser.
#include "error_console.hpp"

// A POSIX program inherits its parent's stderr as it is.
void connect_stderr_to_console() {}
