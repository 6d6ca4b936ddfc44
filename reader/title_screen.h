// The title and credits page that opens the run: the magazine's name word by
// word, the credits, then a colour-cycling prompt until a key is waiting.
#pragma once

// Returns once a key is waiting, without reading it: that key is the next
// one the program reads.
void TitleScreen();
