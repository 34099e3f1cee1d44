/*
 * Checks how xft_dpi reads a DPI out of a block of X resource text, one resource to a line. Each
 * row pairs a text with the number expected from it, or with no value, and the one parameterised
 * test compares first whether there is a result and then what it is. The rows that give no value
 * cover both texts without the resource and texts whose value cannot serve as a DPI.
 */
#include "x_resources.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

struct ResourcesCase {
    const char* what;
    const char* resources;
    // Empty where no usable DPI is expected. A usable one is finite, above zero and the whole of
    // the value, so "192dpi" gives nothing rather than 192. The last matching line alone decides:
    // 192 followed by "big" gives nothing, with no return to the earlier number.
    std::optional<double> dpi;
};

std::ostream& operator<<(std::ostream& out, const ResourcesCase& c) {
    return out << c.what;
}

class XftDpi : public ::testing::TestWithParam<ResourcesCase> {};

TEST_P(XftDpi, IsTheNumberOnTheLastXftDpiLine) {
    const ResourcesCase& c = GetParam();
    const std::optional<double> dpi = xft_dpi(c.resources);
    // An assertion that ends the test, because reading *dpi below is undefined when the result is
    // empty but a number was expected.
    ASSERT_EQ(dpi.has_value(), c.dpi.has_value());
    if (c.dpi) {
        EXPECT_DOUBLE_EQ(*dpi, *c.dpi);
    }
}

// As a scaled GNOME or KDE session sets them, and what a hand-written
// ~/.Xresources or a hostile client may leave there instead.
INSTANTIATE_TEST_SUITE_P(
    Resources, XftDpi,
    ::testing::Values(
        ResourcesCase{"a desktop at 200 %",
                      "Xcursor.size:\t48\nXcursor.theme:\tAdwaita\nXft.antialias:\t1\n"
                      "Xft.dpi:\t192\nXft.hinting:\t1\nXft.rgba:\trgb\n",
                      192.0},
        ResourcesCase{"a fractional DPI, the last line without a newline",
                      "Xft.hinting:\t1\nXft.dpi:\t144.5", 144.5},
        ResourcesCase{"blanks around the name and the value", "  Xft.dpi  :   120  \n", 120.0},
        ResourcesCase{"lines ending in CR LF", "Xft.dpi:\t168\r\nXft.rgba:\trgb\r\n", 168.0},
        ResourcesCase{"the last of several lines", "Xft.dpi:\t96\nXft.dpi:\t192\n", 192.0},
        ResourcesCase{"no resources at all", "", std::nullopt},
        ResourcesCase{"resources without a DPI", "Xcursor.size:\t24\nXft.rgba:\trgb\n",
                      std::nullopt},
        ResourcesCase{"another resource whose name starts the same",
                      "Xft.dpis:\t192\nMyXft.dpi:\t192\n", std::nullopt},
        ResourcesCase{"a DPI given for one program only", "xterm*Xft.dpi:\t192\n", std::nullopt},
        ResourcesCase{"a word", "Xft.dpi:\thigh\n", std::nullopt},
        ResourcesCase{"a number followed by more", "Xft.dpi:\t192dpi\n", std::nullopt},
        ResourcesCase{"an empty value", "Xft.dpi:\n", std::nullopt},
        ResourcesCase{"zero", "Xft.dpi:\t0\n", std::nullopt},
        ResourcesCase{"a negative number", "Xft.dpi:\t-96\n", std::nullopt},
        ResourcesCase{"infinity", "Xft.dpi:\tinf\n", std::nullopt},
        ResourcesCase{"not a number", "Xft.dpi:\tnan\n", std::nullopt},
        ResourcesCase{"a value past any double", "Xft.dpi:\t1e999\n", std::nullopt},
        ResourcesCase{"a good line, then a bad one", "Xft.dpi:\t192\nXft.dpi:\tbig\n",
                      std::nullopt}));

}  // namespace
