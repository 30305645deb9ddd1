// The three header texts of the reports. Each writes its result into the one shared StringBuffer and
// returns it, so a caller uses each result before asking for the next.
#pragma once

constexpr int kStringBufferSize = 1024;
extern char StringBuffer[kStringBufferSize];

const char* STR_GetComputerNameString();  // "<Unknown>" when it cannot be read
const char* STR_GetUserNameString();      // "<Unknown>" when it cannot be read
const char* STR_GetTimeString();          // today's long date of the user's locale; "<Undefined>" on failure
