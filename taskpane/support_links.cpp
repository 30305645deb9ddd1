/*
 * Fills target only with a whole source: a null source or one too long leaves it empty, never
 * truncated.
 */
#include "taskpane/support_links.h"

#include <cstring>

#include "catalogue/text_rules.h"

void CopySupportLink(char* target, const char* source) {
  if (!target) return;
  target[0] = '\0';
  if (!source) return;
  const std::size_t length = std::strlen(source);
  if (length >= static_cast<std::size_t>(kSupportLinkSize)) return;
  STR_CopyBounded(target, kSupportLinkSize, source);
}
