/*
 * Tests the trace text format: a header of fixed lines, then one line per record, then an end line
 * with the record count and a CRC-32 of everything before it. The encoder's output is checked for
 * exact escapes and number formats, and the decoder must rebuild every field byte for byte. The
 * decoder is also checked on malformed or tampered input, where it must refuse the whole text and
 * leave its output untouched. The streaming TraceDecoder is fed in pieces of any size.
 * Trace_IsTimeText is checked against times with fields out of range.
 */
#include "backup/trace_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only the kind is set, so each record in Sample carries just the fields its kind writes and
// leaves the rest at their defaults.
TraceRecord Record(TraceRecordKind kind) {
  TraceRecord r;
  r.kind = kind;
  return r;
}

// Seven records, one of each kind the encoder writes, so the end line of its text reads "end\t7".
// The fields hold tabs, CR LF, '%', non-ASCII bytes, a zero byte and extreme numbers to exercise
// every escape and number form.
TraceFile Sample() {
  TraceFile trace;
  trace.header.installer = "C:\\Setups\\100% Pipit\tsetup.exe";
  trace.header.arguments = "/S /D=C:\\Pipit\r\nsecond line";
  trace.header.started = "2024-02-29 23:59:58";
  trace.header.finished = "2024-03-01 00:01:02";
  // The code is above 2^31 and must come back unchanged through the "failed" result line.
  trace.header.result = {TraceResultKind::kFailed, 3221225477u};

  TraceRecord entry = Record(TraceRecordKind::kEntry);
  entry.root = kTraceHKLM64;
  entry.path = "{6D1A2B3C-4D5E}";
  entry.name = "Pipit Player: 100%";
  TraceRecord folder = Record(TraceRecordKind::kCreatedFolder);
  folder.path = "C:\\Program Files\\Pipit";
  TraceRecord file = Record(TraceRecordKind::kCreatedFile);
  file.path = "C:\\Program Files\\Pipit\\\xe6\x97\xa5\xe6\x9c\xac.txt";
  // This is 2^64−1, the largest size; it is written in decimal without loss.
  file.size = 18446744073709551615ull;
  // File times are written as exactly sixteen upper-case hex digits.
  file.time = 0x01DA6B1234567890ull;
  TraceRecord key = Record(TraceRecordKind::kCreatedKey);
  key.root = kTraceHKCU;
  key.path = "Software\\Pipit\\with\ttab";
  TraceRecord value = Record(TraceRecordKind::kCreatedValue);
  value.root = kTraceHKLM;
  value.path = "Software\\Pipit";
  value.name = "";  // the default value
  value.type = 1;
  // Value data goes out as two upper-case hex digits per byte, so the zero and 0xFF bytes give
  // "433A5C00FF".
  value.data = std::string("C:\\\0\xff", 5);
  TraceRecord changed = Record(TraceRecordKind::kChangedValue);
  changed.root = kTraceHKLM;
  changed.path = "Software\\Shared";
  changed.name = "Count\n%";
  changed.oldType = 4;
  changed.oldData = std::string("\x01\0\0\0", 4);
  changed.type = 3;
  // Empty data leaves the last field empty: the line ends "3\t\r\n".
  changed.data = "";
  TraceRecord changedFile = Record(TraceRecordKind::kChangedFile);
  changedFile.path = "C:\\windows\\system32\\shared.dll";
  changedFile.oldSize = 0;
  changedFile.oldTime = 0;
  changedFile.size = 4096;
  changedFile.time = 0xFFFFFFFFFFFFFFFFull;
  trace.records = {entry, folder, file, key, value, changed, changedFile};
  return trace;
}

// A text with a correct end line for the given body (the header and records, CR LF ended).
std::string Sealed(const std::string& body, int records) {
  // The CRC covers only the body, starting from seed 0, and is printed as eight upper-case hex
  // digits. The last ten characters of a sealed text are therefore the CRC and its CR LF.
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", Trace_Crc32(0, body));
  return body + "end\t" + std::to_string(records) + "\t" + crc + "\r\n";
}

// This is the smallest header the decoder takes: the version line, then installer, arguments
// (which may be empty), started, finished and result, in this order.
const std::string kHeader =
    "Reverezaviv trace 1\r\ninstaller\tC:\\s.exe\r\narguments\t\r\nstarted\t2024-01-02 03:04:05\r\n"
    "finished\t2024-01-02 03:04:06\r\nresult\tok\r\n";

TEST(TraceFile, EveryRecordKindSurvivesARoundTripWhateverBytesItsFieldsHold) {
  const TraceFile trace = Sample();
  const std::string text = Trace_Encode(trace);
  TraceFile decoded;
  ASSERT_TRUE(Trace_Decode(text, &decoded)) << text;
  EXPECT_EQ(trace, decoded);
  // Only a tab, CR, LF and '%' are escaped; every line ends in CR LF.
  EXPECT_NE(std::string::npos, text.find("installer\tC:\\Setups\\100%25 Pipit%09setup.exe\r\n"));
  EXPECT_NE(std::string::npos, text.find("arguments\t/S /D=C:\\Pipit%0D%0Asecond line\r\n"));
  EXPECT_NE(std::string::npos, text.find("result\tfailed 3221225477\r\n"));
  EXPECT_NE(std::string::npos, text.find("entry\tHKLM64:{6D1A2B3C-4D5E}\tPipit Player: 100%25\r\n"));
  EXPECT_NE(std::string::npos,
            text.find("created\tfile\tC:\\Program Files\\Pipit\\\xe6\x97\xa5\xe6\x9c\xac.txt\t"
                      "18446744073709551615\t01DA6B1234567890\r\n"));
  EXPECT_NE(std::string::npos, text.find("created\tkey\tHKCU\\Software\\Pipit\\with%09tab\r\n"));
  EXPECT_NE(std::string::npos, text.find("created\tvalue\tHKLM\\Software\\Pipit\t\t1\t433A5C00FF\r\n"));
  EXPECT_NE(std::string::npos,
            text.find("changed\tvalue\tHKLM\\Software\\Shared\tCount%0A%25\t4\t01000000\t3\t\r\n"));
  EXPECT_NE(std::string::npos,
            text.find("changed\tfile\tC:\\windows\\system32\\shared.dll\t0\t0000000000000000\t4096\t"
                      "FFFFFFFFFFFFFFFF\r\n"));
  // rfind finds the real end line, and the CRC it carries must match one computed over every byte
  // before it.
  const std::size_t end = text.rfind("end\t7\t");
  ASSERT_NE(std::string::npos, end);
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08X", Trace_Crc32(0, text.substr(0, end)));
  EXPECT_EQ("end\t7\t" + std::string(crc) + "\r\n", text.substr(end));
}

TEST(TraceFile, CrcIsTheStandardOne) {
  // 0xCBF43926 is the well-known CRC-32 check value for "123456789". The second check shows that
  // passing a previous result as the seed continues the CRC across pieces.
  EXPECT_EQ(0xCBF43926u, Trace_Crc32(0, "123456789"));
  EXPECT_EQ(Trace_Crc32(0, "123456789"), Trace_Crc32(Trace_Crc32(0, "1234"), "56789"));
}

TEST(TraceFile, TheResultsAsWritten) {
  const struct {
    TraceResult result;
    const char* text;
  } cases[] = {{{TraceResultKind::kOk, 0}, "result\tok\r\n"},
               {{TraceResultKind::kFailed, 1603}, "result\tfailed 1603\r\n"},
               {{TraceResultKind::kTimedOut, 0}, "result\ttimed-out\r\n"}};
  // A timed-out result carries no number, while a failure writes its code after one space.
  for (const auto& c : cases) {
    TraceFile trace = Sample();
    trace.header.result = c.result;
    const std::string text = Trace_Encode(trace);
    EXPECT_NE(std::string::npos, text.find(c.text)) << c.text;
    TraceFile decoded;
    ASSERT_TRUE(Trace_Decode(text, &decoded)) << c.text;
    EXPECT_EQ(c.result, decoded.header.result);
  }
}

TEST(TraceFile, RefusesATraceWhoseEndIsMissingOrWrongOrWhoseLinesBreakTheLayout) {
  const std::string good = Trace_Encode(Sample());
  const std::size_t endAt = good.rfind("end\t");
  const std::string body = good.substr(0, endAt);
  const std::string record = "created\tfolder\tC:\\a\r\n";
  std::string flipped = good;
  // This changes one byte of the installer field after sealing, so only the CRC can catch it.
  flipped[good.find("Pipit")] = 'Q';  // one byte changed after writing
  // Apart from the first few cases, each text is built with Sealed, so its count and CRC are right
  // and the decoder can only be refusing the fault the case names.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"no end line", body},
      {"cut inside the end line", good.substr(0, good.size() - 3)},
      {"end line without its CR LF", good.substr(0, good.size() - 2)},
      {"a byte changed", flipped},
      {"wrong count", Sealed(body, 6)},
      {"wrong crc", body + "end\t7\t00000000\r\n"},
      {"lower-case crc", Sealed(kHeader, 0).substr(0, Sealed(kHeader, 0).size() - 10) + "abcdef01\r\n"},
      {"something after the end", good + record},
      {"a stray byte after the end", good + "x"},
      {"two end lines", good + good.substr(endAt)},
      {"other version", Sealed("Reverezaviv trace 2" + kHeader.substr(19), 0)},
      {"LF alone", Sealed(kHeader + "created\tfolder\tC:\\a\n", 1)},
      {"header out of order", Sealed("Reverezaviv trace 1\r\narguments\t\r\ninstaller\tC:\\s.exe\r\n" +
                                         kHeader.substr(kHeader.find("started")),
                                     0)},
      {"header line missing",
       Sealed("Reverezaviv trace 1\r\ninstaller\tC:\\s.exe\r\n" + kHeader.substr(kHeader.find("started")),
              0)},
      {"bad time", Sealed(kHeader.substr(0, kHeader.find("started")) + "started\t2024-13-02 03:04:05\r\n" +
                              kHeader.substr(kHeader.find("finished")),
                          0)},
      {"unknown result", Sealed(kHeader.substr(0, kHeader.find("result")) + "result\tfine\r\n", 0)},
      {"unknown record", Sealed(kHeader + "deleted\tfile\tC:\\a\r\n", 1)},
      {"created folder with an extra field", Sealed(kHeader + "created\tfolder\tC:\\a\tx\r\n", 1)},
      {"changed folder", Sealed(kHeader + "changed\tfolder\tC:\\a\r\n", 1)},
      {"changed key", Sealed(kHeader + "changed\tkey\tHKLM\\Software\\a\r\n", 1)},
      {"empty path", Sealed(kHeader + "created\tfolder\t\r\n", 1)},
      {"unknown root", Sealed(kHeader + "created\tkey\tHKCR\\Software\r\n", 1)},
      {"key without a path", Sealed(kHeader + "created\tkey\tHKLM\\\r\n", 1)},
      {"key without a root", Sealed(kHeader + "created\tkey\tSoftware\r\n", 1)},
      {"short file time", Sealed(kHeader + "created\tfile\tC:\\a\t1\t00\r\n", 1)},
      {"lower-case file time", Sealed(kHeader + "created\tfile\tC:\\a\t1\t000000000000000a\r\n", 1)},
      {"size with a leading zero", Sealed(kHeader + "created\tfile\tC:\\a\t01\t0000000000000000\r\n", 1)},
      {"size past 64 bits",
       Sealed(kHeader + "created\tfile\tC:\\a\t18446744073709551616\t0000000000000000\r\n", 1)},
      {"odd hex data", Sealed(kHeader + "created\tvalue\tHKLM\\S\tn\t1\tABC\r\n", 1)},
      {"type past 32 bits", Sealed(kHeader + "created\tvalue\tHKLM\\S\tn\t4294967296\t\r\n", 1)},
      {"bad escape", Sealed(kHeader + "created\tfolder\tC:\\a%41\r\n", 1)},
      {"lower-case escape", Sealed(kHeader + "created\tfolder\tC:\\a%0a\r\n", 1)},
      {"cut escape", Sealed(kHeader + "created\tfolder\tC:\\a%2\r\n", 1)},
      {"CR inside a line", Sealed(kHeader + "created\tfolder\tC:\\a\rb\r\n", 1)},
      {"entry without a colon", Sealed(kHeader + "entry\tHKLM\tName\r\n", 1)},
      {"entry without a key", Sealed(kHeader + "entry\tHKLM:\tName\r\n", 1)},
  };
  // Decoding into a filled Sample shows that a refusal writes nothing into the output, not even a
  // partial header.
  for (const auto& c : cases) {
    TraceFile trace = Sample();
    EXPECT_FALSE(Trace_Decode(c.text, &trace)) << c.what;
    EXPECT_EQ(Sample(), trace) << c.what << ": a refused trace leaves the output alone";
  }
  // As a control, a header plus one well-formed record decodes, so each failure above comes from
  // its own fault.
  TraceFile trace;
  EXPECT_TRUE(Trace_Decode(Sealed(kHeader + record, 1), &trace))
      << "the cases above differ in what they name";
}

TEST(TraceFile, TheDecoderTakesTheBytesInPiecesOfAnySize) {
  const std::string text = Trace_Encode(Sample());
  // Pieces of 1 and 2 bytes split every CR LF and every three-character escape across calls. The
  // whole text in one piece checks the plain case.
  for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}, text.size()}) {
    TraceDecoder decoder;
    std::vector<TraceRecord> records;
    int headers = 0;
    decoder.onHeader = [&headers](const TraceHeader&) { ++headers; };
    decoder.onRecord = [&records](const TraceRecord& r) { records.push_back(r); };
    bool fed = true;
    // The && stops feeding after the first refused piece.
    for (std::size_t at = 0; at < text.size(); at += piece) fed = fed && decoder.Feed(text.substr(at, piece));
    // Finish must succeed after the last piece, and onHeader must fire exactly once whatever the
    // piece size.
    EXPECT_TRUE(fed && decoder.Finish()) << piece;
    EXPECT_EQ(1, headers);
    EXPECT_EQ(Sample().records, records) << piece;
  }
  TraceDecoder cut;
  // Feed accepts an unfinished line because more bytes may follow. Only Finish can tell that the
  // text stopped inside its last line.
  EXPECT_TRUE(cut.Feed(text.substr(0, text.size() - 1)));
  EXPECT_FALSE(cut.Finish()) << "a trace cut inside its last line";
}

TEST(TraceFile, TimeTexts) {
  // Each field is zero-padded to two digits, so 7:05:03 becomes "07:05:03".
  EXPECT_EQ("2024-02-09 07:05:03", Trace_TimeText(2024, 2, 9, 7, 5, 3));
  EXPECT_TRUE(Trace_IsTimeText("2024-02-09 07:05:03"));
  // These are rejected in turn: hour 24, month 0, a 'T' separator, a two-digit year, a space where
  // the seconds' second digit belongs, and minute 60.
  for (const char* bad : {"2024-02-09 24:00:00", "2024-00-09 07:05:03", "2024-02-09T07:05:03",
                          "24-02-09 07:05:03", "2024-02-09 07:05:3 ", "2024-02-09 07:60:03"})
    EXPECT_FALSE(Trace_IsTimeText(bad)) << bad;
}

}  // namespace
