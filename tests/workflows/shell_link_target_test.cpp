/*
 * Tests ShellLink_LocalTarget, which reads the bytes of a shell link and returns its stored local
 * path through an out-parameter. Link builds the byte image with a test helper from a base path,
 * an optional suffix, the link flags and the link-info flags. Read passes that image as unsigned
 * bytes with its size. The first test checks that the base path and suffix are joined with a
 * single backslash. The second checks that every unsupported or damaged image returns false and
 * leaves the output string as it was.
 */
#include "workflows/shell_link_target.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/shell_link_bytes.h"

namespace {

// A link as the shell writes one for a local file: header, an id list, link info with the path.
std::string Link(const std::string& base, const std::string& suffix,
                 std::uint32_t flags = test_link::kLocalFileFlags, std::uint32_t infoFlags = 1) {
  return test_link::ShellLinkBytes(base, suffix, flags, infoFlags);
}

bool Read(const std::string& bytes, std::string* target) {
  return ShellLink_LocalTarget(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), target);
}

TEST(ShellLinkTarget, ReadsTheStoredLocalPath) {
  const struct {
    std::string base, suffix, target;
  } cases[] = {
      {"C:\\Program Files\\Aurora\\s.exe", "", "C:\\Program Files\\Aurora\\s.exe"},
      {"C:\\Program Files", "Aurora\\s.exe", "C:\\Program Files\\Aurora\\s.exe"},
      {"C:\\", "s.exe", "C:\\s.exe"},
  };
  for (const auto& c : cases) {
    std::string target;
    // The base path goes into the failure message so a failing case can be identified among the
    // three.
    ASSERT_TRUE(Read(Link(c.base, c.suffix), &target)) << c.base;
    EXPECT_EQ(c.target, target);
  }
  std::string target;
  // The flags value 0x02 replaces the default flags. The message names this case as a link without
  // an id list, and the path must still be found.
  ASSERT_TRUE(Read(Link("C:\\a.exe", "", 0x02), &target)) << "without an id list";
  EXPECT_EQ("C:\\a.exe", target);
}

TEST(ShellLinkTarget, LeavesToTheShellWhatItDoesNotTakeAndNeverReadsPastTheEnd) {
  // The damaged cases are cut or patched copies of this one good image, so each differs from a
  // readable link in only one way.
  const std::string good = Link("C:\\Program Files\\Aurora\\s.exe", "");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no link info", Link("C:\\a.exe", "", 0x01)},
      {"environment-built target", Link("C:\\a.exe", "", 0x293)},
      {"network target only", Link("C:\\a.exe", "", 0x93, 2)},
      {"empty base path", Link("", "a.exe")},
      // Stored in the code page of the machine that made the link (here 1252): not the process's text.
      {"base path outside ASCII", Link("C:\\Users\\Zo\xEB\\Caf\xE9.exe", "")},
      {"suffix outside ASCII", Link("C:\\", "Caf\xE9.exe")},
      {"wrong header size", std::string("\x4D") + good.substr(1)},
      {"wrong class", good.substr(0, 4) + "x" + good.substr(5)},
      {"cut in the header", good.substr(0, 0x40)},
      {"cut in the id list", good.substr(0, 0x4E)},
      {"cut in the path", good.substr(0, good.find("s.exe") + 2)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    // The output is seeded so that a reader that writes partial output before failing is caught by
    // the second check.
    std::string target = "untouched";
    EXPECT_FALSE(Read(c.bytes, &target)) << c.what;
    EXPECT_EQ("untouched", target) << c.what;
  }
}

}  // namespace
