#pragma once

// Makes sure the standard input, output and error are open before the game
// opens anything else (standard_streams_<platform>.cpp, chosen by CMake): a
// descriptor among them that the game was started without would go to the
// next file or connection it opens, and the fatal report written to stderr
// would land in that instead. Called first in main.
void keep_standard_streams_open();
