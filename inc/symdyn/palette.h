// The colours of the states of a space-time picture, one palette for every front end: the
// `draw` command's images and the Python package's orbit pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace symdyn {

/// One colour, 8 bits per channel.
struct Rgb {
  uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

/// The colours of states 0 .. k-1: white and black as for two states, then red, blue, green,
/// purple, orange, yellow, brown, pink and gray, then hues a golden angle apart.
std::vector<Rgb> orbit_palette(uint32_t k);

/// Reads "RRGGBB,RRGGBB,..." (hexadecimal, each may start with '#'), one colour per state of
/// k, into `out`. "" when it is read, else what is wrong, for the caller to put after the
/// option's name: "expected colours RRGGBB (hexadecimal, '#' allowed) separated by commas,
/// got 'TEXT'" or "N colours given for K states".
std::string parse_palette(const std::string& text, uint32_t k, std::vector<Rgb>& out);

}  // namespace symdyn
