// Built for the browser (Emscripten).
#include "report_box.hpp"

// A page gets no quit signals (quit_signals_web.cpp): the box is shown as it is.
void wait_for_report_box(const std::function<void()>& show) {
    show();
}

// SDL's message box is the platform's own here; there is nothing else to try.
bool show_report_in_desktop_box(const std::string&, const std::string&) {
    return false;
}
