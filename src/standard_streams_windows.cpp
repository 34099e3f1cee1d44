#include "standard_streams.hpp"

// A Windows program's standard handles are never handed on to a connection
// the game opens: nothing to keep.
void keep_standard_streams_open() {}
