/*
 * Checks CopySupportLink: a link of kSupportLinkSize - 1 characters is copied whole with its
 * terminator, while a link one character longer or a null link leaves the target empty.
 */
#include "taskpane/support_links.h"

#include <gtest/gtest.h>

#include <string>

TEST(CopySupportLink, CopiesWhatFitsWholeAndEmptiesOtherwise) {
  char target[kSupportLinkSize];
  const std::string fits(kSupportLinkSize - 1, 'a');
  const std::string tooLong(kSupportLinkSize, 'b');
  CopySupportLink(target, fits.c_str());
  EXPECT_EQ(fits, target);
  CopySupportLink(target, tooLong.c_str());
  EXPECT_STREQ("", target) << "never a cut-off link";
  CopySupportLink(target, "http://example.com/");
  // The valid copy just before shows that the null link empties the target rather than leaving the
  // previous link in place.
  CopySupportLink(target, nullptr);
  EXPECT_STREQ("", target);
}
