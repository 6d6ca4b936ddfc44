// The menu loop: the menu page, one key, the file it names in the pager,
// and again, until the reader presses "*" at the menu.
#pragma once

void MainMenu();
