// Built for the browser (Emscripten).
#include "error_console.hpp"

// In a browser stderr is the page's Module.printErr, which shows the report
// on the page (web/index.html); there is nothing to connect.
void connect_stderr_to_console() {}
