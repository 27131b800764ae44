// The palette of space-time pictures and the reading of a colour list.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <symdyn/palette.h>

namespace symdyn {

// Supplies colours for the states of a picture, either computed or read from text. One function
// builds k colours: it takes them from a fixed table while that lasts and then steps around the
// hue circle. The other splits a comma-separated list into hexadecimal colours, checks that there
// are exactly k, and answers an empty string on success or a message on failure. They share no
// state.
std::vector<Rgb> orbit_palette(uint32_t k) {
  static const Rgb kFirst[] = {{255, 255, 255}, {0, 0, 0},       {228, 26, 28},  {55, 126, 184},
                               {77, 175, 74},   {152, 78, 163},  {255, 127, 0},  {255, 255, 51},
                               {166, 86, 40},   {247, 129, 191}, {153, 153, 153}};
  std::vector<Rgb> palette;
  for (uint32_t s = 0; s < k; ++s) {
    if (s < std::size(kFirst)) {
      palette.push_back(kFirst[s]);
      continue;
    }
    // For s = 11 the angle is 1512.588 mod 360 = 72.588, so hue is about 1.21, sector 1 and x
    // about 0.79. With v = 0.6 this gives green 153 and red 120.
    const double hue = std::fmod(s * 137.508, 360.0) / 60.0;
    const double x = 1 - std::fabs(std::fmod(hue, 2.0) - 1);
    const double v = s % 2 == 0 ? 0.9 : 0.6;
    double rgb[3] = {0, 0, 0};
    const int sector = static_cast<int>(hue);
    // The hue lies in [0, 6), so sector indexes both tables within bounds. The channel named in
    // neither table stays 0.
    const int big[] = {0, 1, 1, 2, 2, 0};
    const int small[] = {1, 0, 2, 1, 0, 2};
    rgb[big[sector]] = v;
    rgb[small[sector]] = x * v;
    palette.push_back({static_cast<uint8_t>(rgb[0] * 255), static_cast<uint8_t>(rgb[1] * 255),
                       static_cast<uint8_t>(rgb[2] * 255)});
  }
  return palette;
}

std::string parse_palette(const std::string& text, uint32_t k, std::vector<Rgb>& out) {
  out.clear();
  std::size_t start = 0;
  for (;;) {
    const auto comma = text.find(',', start);
    std::string c = text.substr(start, comma == std::string::npos ? comma : comma - start);
    if (!c.empty() && c[0] == '#') c.erase(0, 1);
    // This must precede stoul: six hexadecimal digits fit in 24 bits and cannot make it throw.
    // Empty pieces fail here too, so a trailing comma or a blank after a comma is an error.
    if (c.size() != 6 || c.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return "expected colours RRGGBB (hexadecimal, '#' allowed) separated by commas, got '" +
             text + "'";
    const auto value = std::stoul(c, nullptr, 16);
    out.push_back({static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                   static_cast<uint8_t>(value)});
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // On this failure, as on a bad colour, out keeps what was read so far.
  if (out.size() != k)
    return std::to_string(out.size()) + " colours given for " + std::to_string(k) + " states";
  return "";
}

}  // namespace symdyn
