/*
 * Converts the program's 8-bit text to and from UTF-16 through the Win32 conversion calls, in two
 * families. The strict forms (Text_ToWide, Text_FromWide, Text_Convert) return false and leave
 * `out` as it was when the text cannot be carried over whole. The lenient forms (Text_Wide,
 * Text_Narrow) let the platform substitute characters and return empty on failure. Each conversion
 * that produces text calls twice: first with no buffer to learn the size, then into a buffer of
 * exactly that size. Case-blind search builds on the lenient wide form and the platform's
 * lowercasing.
 */
#include "catalogue/text_win.h"

#include <climits>

namespace {

// Gives CP_ACP its real number, so that comparisons and the CP_UTF8 flag choices see the actual
// page: in a UTF-8 process, CP_ACP becomes 65001.
UINT Resolve(UINT codePage) { return codePage == CP_ACP ? GetACP() : codePage; }

std::wstring LowerCase(const std::wstring& text) {
  if (text.empty()) return text;
  const int length = static_cast<int>(text.size());
  std::wstring lower(text.size(), L'\0');
  // One UTF-16 unit folds to one: LCMAP_LOWERCASE never changes the length.
  if (LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_LOWERCASE, text.data(), length, &lower[0], length) != length)
    return text;
  return lower;
}

// A high surrogate not followed by a low one, or a low one not after a high one: UTF-8 cannot carry it
// (the conversion puts U+FFFD in its place, which spells another name).
bool HasLoneSurrogate(std::wstring_view wide) {
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const wchar_t unit = wide[i];
    // A low unit reached here has no high one before it, because the low half of a valid pair is
    // stepped over below.
    if (unit >= 0xDC00 && unit <= 0xDFFF) return true;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == wide.size() || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF) return true;
      ++i;
    }
  }
  return false;
}

}  // namespace

bool Text_ProcessIsUtf8() { return GetACP() == CP_UTF8; }

UINT Text_SystemAnsiCodePage() {
  wchar_t digits[8] = {};
  // The locale reports the code page as decimal digits, read up to the first non-digit: "1252"
  // gives 1252. No digits, or zero, falls back to the process's page.
  if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, digits, 8) > 0) {
    UINT codePage = 0;
    for (const wchar_t* d = digits; *d >= L'0' && *d <= L'9'; ++d) codePage = codePage * 10 + (*d - L'0');
    if (codePage != 0) return codePage;
  }
  return GetACP();
}

bool Text_ToWide(std::string_view text, UINT codePage, std::wstring* out) {
  if (text.empty()) {
    out->clear();
    return true;
  }
  // The conversion calls take the length as an int.
  if (text.size() > INT_MAX) return false;
  codePage = Resolve(codePage);
  // With MB_ERR_INVALID_CHARS, bytes that are no UTF-8 make the call fail instead of becoming
  // U+FFFD.
  const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
  if (units <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  if (MultiByteToWideChar(codePage, flags, text.data(), length, &wide[0], units) != units) return false;
  *out = std::move(wide);
  return true;
}

bool Text_FromWide(std::wstring_view wide, UINT codePage, std::string* out) {
  if (wide.empty()) {
    out->clear();
    return true;
  }
  if (wide.size() > INT_MAX) return false;
  codePage = Resolve(codePage);
  const int units = static_cast<int>(wide.size());
  // UTF-8 carries every character but a lone surrogate; the default-character check is refused for it.
  const bool utf8 = codePage == CP_UTF8;
  if (utf8 && HasLoneSurrogate(wide)) return false;
  // WC_NO_BEST_FIT_CHARS keeps the call from swapping in a look-alike, so an unmappable character
  // becomes the default character and sets `lost`.
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL lost = FALSE;
  const int bytes =
      WideCharToMultiByte(codePage, flags, wide.data(), units, nullptr, 0, nullptr, utf8 ? nullptr : &lost);
  if (bytes <= 0 || lost) return false;
  std::string text(static_cast<std::size_t>(bytes), '\0');
  if (WideCharToMultiByte(codePage, flags, wide.data(), units, &text[0], bytes, nullptr,
                          utf8 ? nullptr : &lost) != bytes ||
      lost)
    return false;
  *out = std::move(text);
  return true;
}

bool Text_Convert(std::string_view text, UINT from, UINT to, std::string* out) {
  // Equal pages copy the bytes unchecked, for example CP_ACP to CP_UTF8 in a UTF-8 process.
  if (Resolve(from) == Resolve(to)) {
    out->assign(text);
    return true;
  }
  std::wstring wide;
  return Text_ToWide(text, from, &wide) && Text_FromWide(wide, to, out);
}

std::wstring Text_Wide(const char* text) { return text ? Text_Wide(std::string_view(text)) : std::wstring(); }

std::wstring Text_Wide(std::string_view text, UINT codePage) {
  // Flags 0: invalid bytes are replaced rather than refused.
  if (text.empty() || text.size() > INT_MAX) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  if (MultiByteToWideChar(codePage, 0, text.data(), length, &wide[0], units) != units) return std::wstring();
  return wide;
}

std::string Text_Narrow(std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX) return std::string();
  const int units = static_cast<int>(wide.size());
  // No flags and no `lost` pointer: best-fit and default characters pass silently.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string text(static_cast<std::size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, wide.data(), units, &text[0], bytes, nullptr, nullptr) != bytes)
    return std::string();
  return text;
}

bool Text_FitsAnsiPath(const char* path) {
  if (!path || !*path) return true;
  // With length -1 the count includes the terminator, so a path of 259 units gives 260 and fits,
  // while one of 260 units does not.
  const int units = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);  // with the terminator
  return units > 0 && units <= MAX_PATH;
}

bool Text_ContainsNoCase(const char* haystack, const char* text) {
  if (!haystack || !text) return false;
  // Both sides are folded with the user's locale. An empty `text` is found in every haystack,
  // since find of an empty string returns 0.
  return LowerCase(Text_Wide(haystack)).find(LowerCase(Text_Wide(text))) != std::wstring::npos;
}
