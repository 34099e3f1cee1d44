#pragma once

#include <string>

// The asset root (the absolute current working directory) joined with
// `relative_path`, written with "/" separators. The file need not exist.
std::string resource_path(const std::string& relative_path);
