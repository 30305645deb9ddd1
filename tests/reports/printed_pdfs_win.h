// Reading back what the PDF printer produced, for the printing tests. CUPS's PDF printer writes one
// file per print job into build/print/pdf (scripts/print-session.sh sets it up); the tests wait for
// the new files and read them with poppler's tools, which are Linux programs: Wine starts them like
// any program, but does not let the test wait for them, so each one's output is written to a file
// under another name and renamed when complete, and the test polls for that name.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/gui_fixture_win.h"

namespace printed {

inline std::string Directory() { return SourcePath("build/print/pdf"); }

inline std::string UnixPath(const std::string& windowsPath) {
  using ToUnix = char*(CDECL*)(const WCHAR*);
  static auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return "";
  WCHAR wide[MAX_PATH * 2];
  MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH * 2);
  char* unixPath = toUnix(wide);
  if (!unixPath) return "";
  std::string result = unixPath;
  HeapFree(GetProcessHeap(), 0, unixPath);
  return result;
}

inline std::set<std::string> Files() {
  std::set<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((Directory() + "/*.pdf").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.insert(Directory() + "/" + found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// Runs a shell command line on the Linux side and returns its output ("" after 20 s without it).
// The command may not contain double quotes.
inline std::string RunUnix(const std::string& command) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  static int counter = 0;
  const std::string out = std::string(temp) + "pdfcheck-" + std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(++counter) + ".txt";
  const std::string unixOut = UnixPath(out);
  std::string line = "Z:\\bin\\sh -c \"(" + command + ") > '" + unixOut + ".part' 2>&1; mv '" + unixOut +
                     ".part' '" + unixOut + "'\"";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return "";
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  gui::WaitUntil([&] { return GetFileAttributesA(out.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000);
  const std::string text = ReadBinaryFile(out);
  DeleteFileA(out.c_str());
  return text;
}

inline int PageCount(const std::string& pdf) {
  const std::string info = RunUnix("pdfinfo '" + UnixPath(pdf) + "'");
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

// Waits until `count` files beyond `before` are there and complete; returns them in job order.
inline std::vector<std::string> WaitForNew(const std::set<std::string>& before, std::size_t count,
                                           DWORD timeoutMs = 30000) {
  std::vector<std::string> fresh;
  gui::WaitUntil(
      [&] {
        fresh.clear();
        for (const std::string& f : Files())
          if (!before.count(f)) fresh.push_back(f);
        return fresh.size() >= count;
      },
      timeoutMs);
  for (const std::string& f : fresh) gui::WaitUntil([&] { return PageCount(f) > 0; }, 10000);
  // Named "...-job_<n>.pdf": order by the job number.
  auto job = [](const std::string& f) { return std::atoi(f.c_str() + f.rfind("job_") + 4); };
  std::sort(fresh.begin(), fresh.end(),
            [&](const std::string& a, const std::string& b) { return job(a) < job(b); });
  return fresh;
}

// The printer's fonts name the hyphen glyph so that poppler reads it back as a soft hyphen (U+00AD);
// on paper it is the hyphen that was printed.
inline std::string PlainHyphens(std::string text) {
  for (std::size_t at; (at = text.find("\xC2\xAD")) != std::string::npos;) text.replace(at, 2, "-");
  return text;
}

struct Word {
  int page;  // from 1
  double x, y, right;
  std::string text;
};

// Every word with its box, in points from the page's top-left corner.
inline std::vector<Word> Words(const std::string& pdf) {
  const std::string html = RunUnix("pdftotext -bbox '" + UnixPath(pdf) + "' -");
  std::vector<Word> words;
  int page = 0;
  for (std::size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
    if (html.compare(at, 6, "<page ") == 0) ++page;
    if (html.compare(at, 6, "<word ") != 0) continue;
    auto number = [&](const char* key) {
      const std::size_t k = html.find(key, at);
      return std::atof(html.c_str() + k + std::char_traits<char>::length(key));
    };
    Word w{page, number("xMin=\""), number("yMin=\""), number("xMax=\""), ""};
    const std::size_t open = html.find('>', at) + 1;
    w.text = PlainHyphens(html.substr(open, html.find("</word>", open) - open));
    words.push_back(w);
  }
  return words;
}

}  // namespace printed

namespace printed {

// The words of each page joined by single blanks, in the order they were printed.
inline std::vector<std::string> PageTexts(const std::string& pdf) {
  std::vector<std::string> pages;
  for (const Word& w : Words(pdf)) {
    if (w.page > static_cast<int>(pages.size())) pages.resize(w.page);
    std::string& text = pages[w.page - 1];
    if (!text.empty()) text += ' ';
    text += w.text;
  }
  return pages;
}

}  // namespace printed
