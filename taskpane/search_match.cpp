#include "taskpane/search_match.h"

#include <string>

#include "catalogue/text_rules.h"

bool SearchMatch_NameContains(const char* displayName, const char* loweredText) {
  if (!displayName || !loweredText) return false;
  std::string name = displayName;
  for (char& c : name) c = FoldLowerA(c);
  return name.find(loweredText) != std::string::npos;
}
