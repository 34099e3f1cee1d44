/*
 * Turns an errno value into the C library's message.
 */
#include "launch_error.hpp"

#include <cstring>

std::string system_reason(int error_number) { return std::strerror(error_number); }
