// Whether a program's name matches the search page's text: the text occurs anywhere in the name,
// blanks and all, regardless of case in any script (catalogue/case_fold.h). No words, no wildcards.
#pragma once

bool SearchMatch_NameContains(const char* displayName, const char* loweredText);
