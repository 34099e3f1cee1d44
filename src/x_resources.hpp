#pragma once

#include <optional>
#include <string_view>

// What an X desktop says of its scale in the X resources it has set on the
// display (the text of the RESOURCE_MANAGER property, as `xrdb -query`
// prints it).

// The dots per inch every program is to draw at, 96 at 100 %, from the line
// "Xft.dpi: N" (the last such line, as Xlib takes the last); none where
// there is no such line or its value is not a positive number.
std::optional<double> xft_dpi(std::string_view resources);
