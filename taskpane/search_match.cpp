/*
 * Folds the name and the query alike and finds the query anywhere in the name; a null argument
 * never matches.
 */
#include "taskpane/search_match.h"

#include <string>

#include "catalogue/case_fold.h"

bool SearchMatch_NameContains(const char* displayName, const char* loweredText) {
  if (!displayName || !loweredText) return false;
  return CaseFold_Utf8(displayName).find(CaseFold_Utf8(loweredText)) != std::string::npos;
}
