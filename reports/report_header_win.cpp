/*
 * Fills the one shared StringBuffer with the computer name, the user name or today's long date,
 * writes a placeholder there when the system call fails, and returns the buffer itself.
 */
#include "reports/report_header_win.h"

#include <windows.h>

#include "catalogue/text_rules.h"

char StringBuffer[kStringBufferSize];

const char* STR_GetComputerNameString() {
  // size starts as the buffer's capacity, so a name that does not fit fails the call and gives the
  // placeholder.
  DWORD size = kStringBufferSize;
  if (!GetComputerNameA(StringBuffer, &size)) STR_CopyBounded(StringBuffer, sizeof StringBuffer, "<Unknown>");
  return StringBuffer;
}

const char* STR_GetUserNameString() {
  DWORD size = kStringBufferSize;
  if (!GetUserNameA(StringBuffer, &size)) STR_CopyBounded(StringBuffer, sizeof StringBuffer, "<Unknown>");
  return StringBuffer;
}

const char* STR_GetTimeString() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  if (!GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &now, nullptr, StringBuffer, kStringBufferSize))
    STR_CopyBounded(StringBuffer, sizeof StringBuffer, "<Undefined>");
  return StringBuffer;
}
