// Whether a program's name matches the search page's text: the text, lower-cased the program's way
// (A-Z only), occurs anywhere in the lower-cased name, blanks and all. No words, no wildcards.
#pragma once

bool SearchMatch_NameContains(const char* displayName, const char* loweredText);
