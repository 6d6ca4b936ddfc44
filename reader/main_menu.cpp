#include "reader/main_menu.h"

#include <cstdint>

#include "dos/console.h"
#include "reader/article_pager.h"
#include "reader/flush_keyboard.h"
#include "reader/menu_page.h"
#include "reader/shell_state.h"

namespace {

struct MenuChoice {
  std::uint8_t Key;  // after UpperCase
  const char* File;
};

// The keys that open a file; the menu page only shows them.
constexpr MenuChoice MenuChoices[] = {
    {'A', "FILE1.007"},   {'B', "FILE2.007"},   {'C', "FILE3.007"}, {'D', "FILE4.007"},
    {'E', "FILE5.007"},   {'F', "FILE6.007"},   {'!', "CONTACT.007"},
    {'@', "DISTRIB.007"}, {'#', "README.007"},  {'%', "BBSLIST.FRM"},
};

constexpr std::uint8_t ExitKey = '*';

// Shows the file that LastKey names; any other key does nothing.
void ViewChosenFile() {
  for (const MenuChoice& choice : MenuChoices) {
    if (choice.Key == ShellState.LastKey) {
      ShellState.CurrentFile.Assign(choice.File);
      ViewFile();
      return;
    }
  }
}

}  // namespace

void MainMenu() {
  do {
    FlushKeyboard();
    ClearWindow();
    ShowScreenImage(MenuPage.data());
    ShellState.LastKey = UpperCase(GetKey());
    ViewChosenFile();
  } while (ShellState.LastKey != ExitKey);
}
