#pragma once

#include <string>
#include <vector>

// The names of the entries of the folder open as FOLDER_FD, but "." and ".."; none where it
// cannot be read.
std::vector<std::string> entry_names(int folder_fd);

// Removes everything inside the folder open as FOLDER_FD, never following a symbolic link out
// of it (links are removed, not their targets). Best effort: what cannot be removed stays.
void remove_folder_contents(int folder_fd);
