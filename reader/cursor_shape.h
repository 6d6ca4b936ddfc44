// The cursor's shape, as the BIOS sets it: hidden while the reader draws its
// screens, shown again at the end.
#pragma once

void CursorOff();
void CursorOn();
