// Icons at the size the DPI asks for, from .ico files, executables and the program's own resources:
// which image is taken (told apart by colour) and what size comes out.
#include "catalogue/icon_at_size_win.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/icon_pixels_win.h"
#include "tests/support/registry_sandbox_win.h"

namespace {

// Appends the low byte and then the high byte, the little-endian order of the icon format's
// fields.
void Put16(std::string& out, unsigned v) { out.append({char(v & 0xFF), char((v >> 8) & 0xFF)}); }
// A 32-bit value is written as two 16-bit halves, low half first.
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One square image of a single colour, so the colour alone tells which image the code under test
// picked.
struct Plain {
  int size;
  std::uint32_t colour;  // 0xRRGGBB, opaque everywhere
};

// An .ico file of plain squares, one image per entry, 32-bit with alpha.
std::string IconFile(const std::vector<Plain>& images) {
  // header collects the 6-byte directory and one 16-byte entry per image; data collects the images
  // in the same order and is appended after the directory.
  std::string header, data;
  // Reserved word 0, type 1 for icon, then the image count.
  Put16(header, 0);
  Put16(header, 1);
  Put16(header, static_cast<unsigned>(images.size()));
  // The first image starts right after the directory; with three images that is 6 + 3 * 16 = 54.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (const Plain& image : images) {
    std::string bits;
    // A 40-byte bitmap info header.
    Put32(bits, 40);
    Put32(bits, static_cast<std::uint32_t>(image.size));
    // The stored height counts the colour rows and the mask rows together.
    Put32(bits, static_cast<std::uint32_t>(image.size * 2));  // colour and mask
    Put16(bits, 1);
    Put16(bits, 32);
    // Compression, image size, both resolutions and both colour counts are all left at zero.
    for (int i = 0; i < 6; ++i) Put32(bits, 0);
    for (int i = 0; i < image.size * image.size; ++i) Put32(bits, 0xFF000000u | image.colour);
    // Mask rows are padded to whole 32-bit words, so 16 and 32 pixels take 4 bytes per row and 48
    // takes 8; an all-zero mask hides no pixel.
    const int maskRow = ((image.size + 31) / 32) * 4;
    bits.append(static_cast<std::size_t>(maskRow * image.size), '\0');
    // The entry's width and height bytes; a side of 256 would wrap to 0.
    header.push_back(static_cast<char>(image.size & 0xFF));
    header.push_back(static_cast<char>(image.size & 0xFF));
    header.append({0, 0});
    Put16(header, 1);
    Put16(header, 32);
    // Byte count and offset of this image; offset then moves past it, so the next entry points at
    // the next image.
    Put32(header, static_cast<std::uint32_t>(bits.size()));
    Put32(header, offset);
    offset += static_cast<std::uint32_t>(bits.size());
    data += bits;
  }
  return header + data;
}

struct Seen {
  int width = 0, height = 0;
  std::uint32_t centre = 0;          // 0xRRGGBB
  int red = 0, green = 0, blue = 0;  // the mean of all pixels
};

// Two pictures of one drawing at two sizes: their mean colours lie close together.
bool Alike(const Seen& a, const Seen& b) {
  return std::abs(a.red - b.red) <= 16 && std::abs(a.green - b.green) <= 16 &&
         std::abs(a.blue - b.blue) <= 16;
}

Seen Look(HICON icon) {
  Seen seen;
  ICONINFO info = {};
  // A null icon, or one GetIconInfo cannot read, leaves every field at zero, so the size checks
  // fail instead of the code touching bad handles.
  if (!icon || !GetIconInfo(icon, &info)) return seen;
  const std::vector<std::uint32_t> pixels = BitmapPixels(info.hbmColor, &seen.width, &seen.height);
  if (!pixels.empty()) {
    // For an n x n image, half the pixel count is the start of row n/2, and adding n/2 reaches the
    // middle column: at 24 pixels, 288 + 12 = 300.
    seen.centre = pixels[pixels.size() / 2 + seen.width / 2] & 0xFFFFFF;
    long long r = 0, g = 0, b = 0;
    for (std::uint32_t p : pixels) {
      r += (p >> 16) & 0xFF;
      g += (p >> 8) & 0xFF;
      b += p & 0xFF;
    }
    const long long n = static_cast<long long>(pixels.size());
    seen.red = static_cast<int>(r / n);
    seen.green = static_cast<int>(g / n);
    seen.blue = static_cast<int>(b / n);
  }
  // GetIconInfo hands the caller new colour and mask bitmaps, which must be deleted for each icon
  // looked at.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return seen;
}

// Three clearly different colours, so each image's centre names it.
constexpr std::uint32_t kRed = 0xC00000, kGreen = 0x00A000, kBlue = 0x0000B0;

}  // namespace

TEST(IconAtSize, TakesTheSizeTheFileHoldsElseTheNearestLargerElseTheLargest) {
  TempDir dir;
  const std::string file = dir.Touch("three.ico", IconFile({{16, kRed}, {32, kGreen}, {48, kBlue}}));
  const struct {
    int wanted;
    std::uint32_t colour;
  } cases[] = {{16, kRed}, {20, kGreen}, {24, kGreen}, {32, kGreen}, {40, kBlue}, {48, kBlue}, {64, kBlue}};
  for (const auto& c : cases) {
    HICON icon = IconAtSize_FromFile(file.c_str(), 0, c.wanted);
    const Seen seen = Look(icon);
    EXPECT_EQ(c.wanted, seen.width) << c.wanted;
    EXPECT_EQ(c.wanted, seen.height) << c.wanted;
    EXPECT_EQ(c.colour, seen.centre) << "at " << c.wanted << " the image of the rule, scaled smoothly";
    if (icon) DestroyIcon(icon);
  }
  EXPECT_EQ(nullptr, IconAtSize_FromFile(file.c_str(), 1, 16)) << "an icon file holds one icon";
  EXPECT_EQ(nullptr, IconAtSize_FromFile(dir.File("missing.ico").c_str(), 0, 16));
  // The only image starts at byte 22 and takes 40 + 32 * 32 * 4 + 128 bytes, far beyond the 100
  // bytes kept.
  const std::string damaged = dir.Touch("damaged.ico", IconFile({{32, kGreen}}).substr(0, 100));
  EXPECT_EQ(nullptr, IconAtSize_FromFile(damaged.c_str(), 0, 16)) << "its image lies past the end";
}

TEST(IconAtSize, CountsTheIconsOfAnExecutableAsExtractIconDoes) {
  // icon_sample.exe: 0 red, 1 green, 2 blue, each 16 and 32 pixels.
  const std::string sample = gui::HelperPath("icon_sample.exe");
  std::vector<Seen> seen;
  for (int index = 0; index < 3; ++index) {
    HICON sized = IconAtSize_FromFile(sample.c_str(), index, 24);
    // ExtractIconA returns the icon at its own size, so only mean colours are compared, never
    // sizes.
    HICON extracted = ExtractIconA(GetModuleHandleA(nullptr), sample.c_str(), static_cast<UINT>(index));
    ASSERT_NE(nullptr, sized) << index;
    EXPECT_EQ(24, Look(sized).width);
    // The same picture as ExtractIcon's icon of that index, whatever its size.
    EXPECT_TRUE(Alike(Look(extracted), Look(sized))) << index;
    seen.push_back(Look(sized));
    DestroyIcon(sized);
    if (extracted) DestroyIcon(extracted);
  }
  // Neighbouring indexes differ, which shows that each index reaches its own icon.
  EXPECT_FALSE(Alike(seen[0], seen[1]));
  EXPECT_FALSE(Alike(seen[1], seen[2]));
  EXPECT_EQ(nullptr, IconAtSize_FromFile(sample.c_str(), 3, 24)) << "there is no fourth";
}

TEST(IconAtSize, LoadsTheProgramsOwnIconsAndScalesAnyIcon) {
  HICON generic = IconAtSize_FromResource(GetModuleHandleA(nullptr), IDI_GENERIC_PROGRAM, 24);
  ASSERT_NE(nullptr, generic);
  EXPECT_EQ(24, Look(generic).width);
  // The scaled copy is a separate icon and is destroyed on its own.
  HICON scaled = IconAtSize_Scale(generic, 48);
  EXPECT_EQ(48, Look(scaled).width);
  EXPECT_TRUE(Alike(Look(generic), Look(scaled)));
  DestroyIcon(scaled);
  DestroyIcon(generic);
  EXPECT_EQ(nullptr, IconAtSize_FromResource(GetModuleHandleA(nullptr), 9999, 24));
}
