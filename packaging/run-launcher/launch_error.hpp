#pragma once
// The launcher's one failure path: thrown where the failure is found, reported by main in one
// line on stderr, exit status 1, after every owner has removed what it made.
#include <stdexcept>
#include <string>

struct LaunchError : std::runtime_error {
  explicit LaunchError(const std::string& what) : std::runtime_error(what) {}
};

// The text of errno's value, for a LaunchError.
std::string system_reason(int error_number);
