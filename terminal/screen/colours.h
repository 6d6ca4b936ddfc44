// PC colour numbers mapped to a terminal's colours, once, at the edge. PC 1
// is blue and 4 red, where ANSI 1 is red and 4 blue, so the numbers are
// mapped, never passed through.
#pragma once

#include <cstdint>

#include "dos/pc_palette.h"

// How many colours the terminal offers, as the renderer uses them.
enum class ColourDepth { Monochrome, Eight, Sixteen, TwoHundredFiftySix };

constexpr ColourDepth DepthOfTerminal(int colours) {
  if (colours >= 256) return ColourDepth::TwoHundredFiftySix;
  if (colours >= 16) return ColourDepth::Sixteen;
  if (colours >= 8) return ColourDepth::Eight;
  return ColourDepth::Monochrome;
}

// ANSI colour number of each PC colour: red and blue change places, the
// bright half follows the dark half.
constexpr int AnsiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

namespace colour_detail {

constexpr int CubeLevels[6] = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

// The RGB value of an xterm-256 colour from the cube (16-231) or the grey
// ramp (232-255).
constexpr std::uint32_t Xterm256Rgb(int index) {
  if (index >= 232) {
    std::uint32_t grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
    return grey << 16 | grey << 8 | grey;
  }
  int cube = index - 16;
  return static_cast<std::uint32_t>(CubeLevels[cube / 36]) << 16 |
         static_cast<std::uint32_t>(CubeLevels[cube / 6 % 6]) << 8 |
         static_cast<std::uint32_t>(CubeLevels[cube % 6]);
}

constexpr int DistanceSquared(std::uint32_t a, std::uint32_t b) {
  int total = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int difference = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    total += difference * difference;
  }
  return total;
}

}  // namespace colour_detail

// The xterm-256 colour nearest to a PC colour. Only the cube and the grey
// ramp take part: colours 0-15 follow the terminal's theme.
constexpr int Xterm256OfPc(int pc) {
  int best = 16;
  for (int index = 16; index < 256; ++index) {
    if (colour_detail::DistanceSquared(colour_detail::Xterm256Rgb(index), PcPalette[pc]) <
        colour_detail::DistanceSquared(colour_detail::Xterm256Rgb(best), PcPalette[pc])) {
      best = index;
    }
  }
  return best;
}

// The nearest colours of all sixteen, found once, when the program is built.
struct Xterm256Palette {
  int Of[16];
};

constexpr Xterm256Palette NearestXterm256Palette() {
  Xterm256Palette palette{};
  for (int pc = 0; pc < 16; ++pc) palette.Of[pc] = Xterm256OfPc(pc);
  return palette;
}

constexpr Xterm256Palette Xterm256OfPcTable = NearestXterm256Palette();

// What one cell's colours become on the terminal: its colour numbers,
// whether the foreground needs bold to be bright (the 8-colour console), and
// on a terminal without colours, reverse video for a coloured background.
struct TerminalColours {
  int Foreground;
  int Background;
  bool Bold;
  bool Reverse;
};

constexpr TerminalColours MapColours(ColourDepth depth, int foreground, int background) {
  switch (depth) {
    case ColourDepth::TwoHundredFiftySix:
      return {Xterm256OfPcTable.Of[foreground], Xterm256OfPcTable.Of[background], false, false};
    case ColourDepth::Sixteen:
      return {AnsiOfPc[foreground], AnsiOfPc[background], false, false};
    case ColourDepth::Eight:
      return {AnsiOfPc[foreground & 7], AnsiOfPc[background & 7], foreground >= 8, false};
    case ColourDepth::Monochrome:
      break;
  }
  return {0, 0, foreground >= 8, background != 0};
}
