#pragma once
// Removes everything inside the folder open as FOLDER_FD, never following a symbolic link out
// of it (links are removed, not their targets). Best effort: what cannot be removed stays.
void remove_folder_contents(int folder_fd);
