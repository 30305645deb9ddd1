/*
 * Finds a source's number by comparing the name, case folded, with each label in turn.
 */
#include "catalogue/uninstall_source.h"

#include "catalogue/text_rules.h"

int UninstallSource_FromLabel(std::string_view name) {
  for (int source = 0; source < kUninstallSourceCount; ++source)
    if (STR_EqualNoCase(name, UninstallSource_Label(source))) return source;
  return -1;
}
