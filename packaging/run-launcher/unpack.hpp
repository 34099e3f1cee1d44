#pragma once
// Writes the bundle's entries into the folder open as FOLDER_FD: the folders, then the files
// on two threads. Each is made anew (O_EXCL, no link followed); should one fail, what this
// call made is removed again and a LaunchError names FOLDER_NAME, the entry and the reason.
#include "bundle.hpp"

#include <string>
#include <vector>

void unpack(const std::vector<BundleEntry>& entries, int folder_fd, const std::string& folder_name);
