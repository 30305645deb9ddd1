#include "catalogue/icon_location.h"

#include <cstring>

unsigned SplitIconLocation(char* location) {
  char* end = location + std::strlen(location);
  char* digits = end;
  while (digits > location && digits[-1] >= '0' && digits[-1] <= '9') --digits;
  if (digits == end || digits == location || digits[-1] != ',') return 0;
  unsigned index = 0;
  for (const char* d = digits; d < end; ++d) index = index * 10u + static_cast<unsigned>(*d - '0');
  digits[-1] = '\0';
  return index;
}
