#include "catalogue/icon_at_size_win.h"

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/icon_directory.h"
#include "catalogue/image_format_win.h"
#include "catalogue/image_resample.h"

namespace {

constexpr DWORD kIconResourceVersion = 0x00030000;
// Larger files are no icon files anyone draws in a list: read no further.
constexpr DWORD kMaxIconFileBytes = 16 * 1024 * 1024;

// The pixels of an icon as 0xAARRGGBB words from the top row; with no alpha in the picture, the mask
// gives it. False for an icon without colour bitmap (a monochrome one) or that cannot be read.
bool ReadPixels(HICON icon, std::vector<std::uint32_t>* pixels, int* width, int* height) {
  ICONINFO info = {};
  if (!GetIconInfo(icon, &info)) return false;
  bool ok = false;
  BITMAP bitmap = {};
  if (info.hbmColor && GetObjectA(info.hbmColor, sizeof bitmap, &bitmap) && bitmap.bmWidth > 0 &&
      bitmap.bmHeight > 0) {
    *width = bitmap.bmWidth;
    *height = bitmap.bmHeight;
    BITMAPINFO format = Image_TopDownFormat(*width, *height);
    const std::size_t count = static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height);
    pixels->assign(count, 0);
    std::vector<std::uint32_t> mask(count, 0);
    HDC screen = GetDC(nullptr);
    ok = GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(*height), pixels->data(), &format,
                   DIB_RGB_COLORS) == *height &&
         GetDIBits(screen, info.hbmMask, 0, static_cast<UINT>(*height), mask.data(), &format,
                   DIB_RGB_COLORS) == *height;
    ReleaseDC(nullptr, screen);
    bool hasAlpha = false;
    for (std::uint32_t p : *pixels) hasAlpha = hasAlpha || (p >> 24) != 0;
    if (ok && !hasAlpha) {
      // The mask's white pixels are the transparent ones.
      for (std::size_t i = 0; i < count; ++i)
        (*pixels)[i] = ((mask[i] & 0xFFFFFF) ? 0u : 0xFF000000u) | ((*pixels)[i] & 0xFFFFFF);
    }
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return ok;
}

// An icon of size x size from 0xAARRGGBB pixels: drawn where the pixel is at least half opaque.
HICON MakeIcon(const std::vector<std::uint32_t>& pixels, int size) {
  BITMAPINFO format = Image_TopDownFormat(size, size);
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour || !bits) {
    if (colour) DeleteObject(colour);
    return nullptr;
  }
  // Monochrome rows are padded to whole 16-bit words.
  const int stride = ((size + 15) / 16) * 2;
  std::vector<BYTE> mask(static_cast<std::size_t>(stride) * size, 0);
  auto* out = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * size + x];
      const bool drawn = (p >> 24) >= 128;
      out[static_cast<std::size_t>(y) * size + x] = drawn ? (0xFF000000u | (p & 0xFFFFFF)) : 0;
      if (!drawn) mask[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  HBITMAP monochrome = CreateBitmap(size, size, 1, 1, mask.data());
  HICON icon = nullptr;
  if (monochrome) {
    ICONINFO info = {TRUE, 0, 0, monochrome, colour};
    icon = CreateIconIndirect(&info);
    DeleteObject(monochrome);
  }
  DeleteObject(colour);
  return icon;
}

// The chosen image of a directory, made at its own size, then brought to `size`.
HICON FromImage(const BYTE* image, DWORD bytes, const IconImageEntry& entry, int size) {
  HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(image), bytes, TRUE, kIconResourceVersion,
                                        entry.width, entry.height, LR_DEFAULTCOLOR);
  if (!icon || (entry.width == size && entry.height == size)) return icon;
  HICON scaled = IconAtSize_Scale(icon, size);
  DestroyIcon(icon);
  return scaled;
}

// The whole of an .ico file; false (with nothing read past its first bytes) for any other file.
bool ReadIconFile(const char* file, std::vector<BYTE>* bytes) {
  HANDLE handle = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(handle, nullptr);
  BYTE header[4] = {};
  DWORD read = 0;
  bool ok = size != INVALID_FILE_SIZE && size >= sizeof header && size <= kMaxIconFileBytes &&
            ReadFile(handle, header, sizeof header, &read, nullptr) && read == sizeof header &&
            header[0] == 0 && header[1] == 0 && header[2] == 1 && header[3] == 0;
  if (ok) {
    bytes->assign(header, header + sizeof header);
    bytes->resize(size);
    ok = ReadFile(handle, bytes->data() + sizeof header, size - sizeof header, &read, nullptr) &&
         read == size - sizeof header;
  }
  CloseHandle(handle);
  return ok;
}

// An .ico file: the one icon it holds. Null when the bytes are no icon file.
HICON FromIconFile(const std::vector<BYTE>& file, int index, int size) {
  std::vector<IconImageEntry> entries;
  if (index != 0 || !IconDirectory_ParseFile(file.data(), file.size(), &entries)) return nullptr;
  const IconImageEntry& chosen = entries[static_cast<std::size_t>(IconDirectory_Choose(entries, size))];
  return FromImage(file.data() + chosen.where, chosen.bytes, chosen, size);
}

HICON FromGroup(HMODULE module, LPCSTR group, int size) {
  HRSRC found = FindResourceA(module, group, MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const auto* directory = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  std::vector<IconImageEntry> entries;
  if (!directory || !IconDirectory_ParseGroup(directory, SizeofResource(module, found), &entries))
    return nullptr;
  const IconImageEntry& chosen = entries[static_cast<std::size_t>(IconDirectory_Choose(entries, size))];
  HRSRC image = FindResourceA(module, MAKEINTRESOURCEA(chosen.where), MAKEINTRESOURCEA(3));  // RT_ICON
  HGLOBAL imageLoaded = image ? LoadResource(module, image) : nullptr;
  const auto* bits = imageLoaded ? static_cast<const BYTE*>(LockResource(imageLoaded)) : nullptr;
  if (!bits) return nullptr;
  return FromImage(bits, SizeofResource(module, image), chosen, size);
}

// The groups of a module in the order ExtractIcon counts them: the platform enumerates named
// resources first, then numbered ones.
struct GroupNames {
  std::vector<std::string> named;
  std::vector<WORD> numbered;
};

BOOL CALLBACK CollectGroup(HMODULE, LPCSTR, LPSTR name, LONG_PTR context) {
  auto* groups = reinterpret_cast<GroupNames*>(context);
  if (IS_INTRESOURCE(name)) {
    groups->numbered.push_back(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
  } else {
    groups->named.push_back(name);
  }
  return TRUE;
}

HICON FromModuleFile(const char* file, int index, int size) {
  HMODULE module = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return nullptr;
  GroupNames groups;
  EnumResourceNamesA(module, MAKEINTRESOURCEA(14), CollectGroup, reinterpret_cast<LONG_PTR>(&groups));
  HICON icon = nullptr;
  const std::size_t i = static_cast<std::size_t>(index);
  if (i < groups.named.size()) {
    icon = FromGroup(module, groups.named[i].c_str(), size);
  } else if (i - groups.named.size() < groups.numbered.size()) {
    icon = FromGroup(module, MAKEINTRESOURCEA(groups.numbered[i - groups.named.size()]), size);
  }
  FreeLibrary(module);
  return icon;
}

}  // namespace

HICON IconAtSize_Scale(HICON icon, int size) {
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  if (!icon || size <= 0 || !ReadPixels(icon, &pixels, &width, &height)) return nullptr;
  const std::vector<std::uint32_t> scaled = Image_Resample(pixels, width, height, size, size);
  return scaled.empty() ? nullptr : MakeIcon(scaled, size);
}

HICON IconAtSize_FromResource(HMODULE module, int groupId, int size) {
  return FromGroup(module, MAKEINTRESOURCEA(groupId), size);
}

HICON IconAtSize_FromFile(const char* file, int index, int size) {
  if (!file || !*file || index < 0 || size <= 0) return nullptr;
  std::vector<BYTE> bytes;
  if (ReadIconFile(file, &bytes)) return FromIconFile(bytes, index, size);
  return FromModuleFile(file, index, size);
}
