#include "standard_streams.hpp"

// In a browser the standard streams are the page's console.
void keep_standard_streams_open() {}
