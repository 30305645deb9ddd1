// Loads the library its command line names, by that name as given, and exits with 0 when it loaded:
// the control of the planted-library test, which shows that a library beside a program that loads it
// by bare name really is the one loaded here.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) { return LoadLibraryA(commandLine) ? 0 : 1; }
