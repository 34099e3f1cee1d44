// Built for Windows.
#include "report_box.hpp"

void wait_for_report_box(const std::function<void()>& show) {
    show();
}

// SDL's message box is the platform's own here; there is nothing else to try.
bool show_report_in_desktop_box(const std::string&, const std::string&) {
    return false;
}
