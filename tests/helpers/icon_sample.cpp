// A do-nothing program whose only purpose is to carry three icons for the icon tests.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
