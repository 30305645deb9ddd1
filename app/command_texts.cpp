/*
 * Holds the command descriptions in one constant table, searched in order by
 * FindCommandDescription. Each row gives the id, its text and the condition under which
 * GetCommandDescription in commands_win.cpp shows the text.
 */
#include "app/command_texts.h"

#include <iterator>

namespace {

// Ids run from 800 to 823 with no row for 803, and that missing row is what makes 803 return null.
// A command without a row here still runs but gets no description.
constexpr CommandDescription kDescriptions[] = {
    {800, "Uninstall Application", DescriptionCondition::kSelection},
    {801, "Remove from List", DescriptionCondition::kSelection},
    {802, "Prints List", DescriptionCondition::kAlways},
    {804, "View Help", DescriptionCondition::kHelpLink},
    {805, "View Online Support page", DescriptionCondition::kOnlineSupport},
    {806, "View Readme", DescriptionCondition::kReadme},
    {807, "Help Topics", DescriptionCondition::kAlways},
    {808, "Simple Report", DescriptionCondition::kAlways},
    {809, "Web Report", DescriptionCondition::kAlways},
    {810, "Database/Spreadsheet Report", DescriptionCondition::kAlways},
    {811, "Exit", DescriptionCondition::kAlways},
    {812, "Show Search Panel", DescriptionCondition::kAlways},
    {813, "Show Details Panel", DescriptionCondition::kAlways},
    {814, "Refresh List", DescriptionCondition::kAlways},
    {815, "Program Information", DescriptionCondition::kAlways},
    {816, "Manage Backups", DescriptionCondition::kAlways},
    {817, "Large Icon List", DescriptionCondition::kAlways},
    {818, "Small Icon List", DescriptionCondition::kAlways},
    {819, "Add Program to List", DescriptionCondition::kAlways},
    {820, "Edit Program from List", DescriptionCondition::kAlways},
    {821, "Find Leftovers of Application", DescriptionCondition::kSelection},
    {822, "Details List", DescriptionCondition::kAlways},
    {823, "Install a Program and Record It", DescriptionCondition::kAlways},
};

}  // namespace

// Linear search over the 23 rows: the first row with the id wins, so a second row with the same id
// would never be reached. The unsigned long argument is compared with the row's unsigned field.
const CommandDescription* FindCommandDescription(unsigned long id) {
  for (const CommandDescription& d : kDescriptions) {
    if (d.id == id) return &d;
  }
  return nullptr;
}
