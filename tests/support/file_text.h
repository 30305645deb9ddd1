// Reading a whole file as the bytes it holds, for tests that compare what a program wrote.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadBinaryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}
