/*
 * Splits a trailing comma-and-digits icon index off a location string in place.
 */
#include "catalogue/icon_location.h"

#include <climits>
#include <cstring>

int SplitIconLocation(char* location) {
  char* end = location + std::strlen(location);
  char* digits = end;
  while (digits > location && digits[-1] >= '0' && digits[-1] <= '9') --digits;
  // "a.dll,-3" keeps its text and gives 0, because its digits follow '-' rather than a comma.
  if (digits == end || digits == location || digits[-1] != ',') return 0;
  int index = 0;
  for (const char* d = digits; d < end && index != kNoIconIndex; ++d) {
    const int digit = *d - '0';
    index = index > (INT_MAX - digit) / 10 ? kNoIconIndex : index * 10 + digit;
  }
  // The comma is cut even when the index came out as kNoIconIndex.
  digits[-1] = '\0';
  return index;
}
