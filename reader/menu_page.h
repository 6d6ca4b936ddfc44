// The menu screen as one colour text page, built when the program is
// compiled: 25 rows of 80 cells, each its code page 437 character and then
// its attribute, in the byte order of the screen, so it is copied there whole.
#pragma once

#include <array>
#include <cstdint>

#include "dos/screen_model.h"

extern const std::array<std::uint8_t, ScreenImageBytes> MenuPage;
