#include "report_box.hpp"

// SDL's message box is the platform's own here; there is nothing else to try.
bool show_report_in_desktop_box(const std::string&, const std::string&) {
    return false;
}
