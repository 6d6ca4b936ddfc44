// The key table of the current terminal, from its terminfo key strings.
#pragma once

// Fills the table of escape sequences from the current terminal's terminfo
// key strings, then the common xterm forms. Call it once the terminal is set
// up (newterm or setupterm).
void LoadKeyTable();
