// The program's 8-bit text against the rest of Windows. The application manifest makes UTF-8 the
// process code page where Windows honours it (version 1903 on, Wine 8), so every 8-bit text carries
// any script; on an older Windows it is the machine's ANSI code page, and the same code runs there.
// What needs another code page goes through here: files made in the machine's own ANSI code page
// (old backups), text drawn through GDI, which follows the machine's code page rather than the
// process's, and case folding in every script, which is the platform's job.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// True when the process's 8-bit text is UTF-8.
bool Text_ProcessIsUtf8();
// The ANSI code page of the machine's locale (1252 on a Western machine, 1251 on a Cyrillic one), which
// the process's own code page hides under the manifest.
UINT Text_SystemAnsiCodePage();

// Text in code page `codePage` (CP_ACP: the process's) as UTF-16. False when it holds bytes that are
// no text in that code page (checked for UTF-8); out is then untouched.
bool Text_ToWide(std::string_view text, UINT codePage, std::wstring* out);
// UTF-16 text in code page `codePage`. False when a character has no place there (in UTF-8: a lone
// surrogate); out is then untouched.
bool Text_FromWide(std::wstring_view wide, UINT codePage, std::string* out);
// The same text in another code page; false when it cannot be carried over whole.
bool Text_Convert(std::string_view text, UINT from, UINT to, std::string* out);

// The process's text as UTF-16 for a wide call, bytes that are no text in its code page replaced
// (U+FFFD in UTF-8). Empty for an absent or empty text, or when the call fails. The second form
// carries all of text over, NUL bytes too, and takes text of another code page (CP_UTF8 for files that
// are UTF-8 whatever the process's code page) as well.
std::wstring Text_Wide(const char* text);
std::wstring Text_Wide(std::string_view text, UINT codePage = CP_ACP);
// UTF-16 text as the process's 8-bit text, for showing: a character with no place in the code page
// becomes its nearest one or the default character ("?"), a lone surrogate U+FFFD in UTF-8. Empty for
// empty text, or when the call fails. Where the text must stay exact, Text_FromWide says whether it can.
std::string Text_Narrow(std::wstring_view wide);

// Whether an ANSI file call can take the path: the limit MAX_PATH counts the UTF-16 units the call
// turns it into, not its bytes (a Cyrillic letter is two bytes of UTF-8 and one unit).
bool Text_FitsAnsiPath(const char* path);

// Whether `text` occurs in `haystack` whatever the case of its letters, in any script ("фото" finds
// "Фото Studio"). Absent texts contain nothing.
bool Text_ContainsNoCase(const char* haystack, const char* text);
