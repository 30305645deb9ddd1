// The one-line descriptions of the commands 800 to 823 (803 is none): the status bar shows them
// while a menu item is highlighted, and toolbar buttons show them as tooltips. Some are given only
// while their condition holds (a selected program, an available link); commands_win.cpp decides.
#pragma once

enum class DescriptionCondition {
  kAlways,
  kSelection,      // a program is selected
  kHelpLink,       // the selected program has a help link
  kOnlineSupport,  // ... an online support page
  kReadme,         // ... a readme
};

struct CommandDescription {
  unsigned id;
  const char* text;
  DescriptionCondition condition;
};

// The table row of a command id; null for 803 and every id outside 800 to 823.
const CommandDescription* FindCommandDescription(unsigned long id);
