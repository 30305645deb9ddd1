/*
 * Writes and reads a trace: a fixed first line, five named header lines, one tab-separated line
 * per record, and an end line giving the record count and a CRC-32, with every line ended by CR
 * LF. TraceEncoder returns each line's text while folding it into a running CRC, so Header, then
 * Record for each record, then End must be called in that order, as Trace_Encode does.
 * TraceDecoder takes bytes in pieces of any size through Feed, rebuilds whole lines and checks
 * them against the same CRC and count. It hands the header and each record to its callbacks, and
 * Finish then confirms that the end line came. Texts in fields are escaped so that tabs, line
 * breaks and percent signs cannot split a line.
 */
#include "backup/trace_file.h"

#include "backup/crc32.h"
#include "backup/hex_text.h"

#include <cstdio>

namespace {

constexpr std::string_view kFirstLine = "Reverezaviv trace 1";
constexpr std::string_view kLineEnd = "\r\n";
constexpr const char* kHeaderNames[] = {"installer", "arguments", "started", "finished", "result"};
constexpr int kHeaderLines = 6;  // the first line and the five named ones

const char* const kRootNames[kTraceRootCount] = {"HKLM", "HKLM64", "HKCU"};

// Each tab, CR, LF and '%' becomes '%' followed by two hex digits. No field then holds a separator
// or a line end, and a '%' can always be read as an escape.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\t' || c == '\r' || c == '\n' || c == '%') {
      out += '%' + HexText_Number(static_cast<unsigned char>(c), 2);
    } else {
      out += c;
    }
  }
  return out;
}

// Only the four codes "09", "0D", "0A" and "25" are accepted. Any other code, or a '%' with fewer
// than two characters after it, fails.
bool Unescape(std::string_view text, std::string* out) {
  out->clear();
  out->reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out->push_back(text[i]);
      continue;
    }
    const std::string_view code = text.substr(i + 1, 2);
    if (code == "09") {
      out->push_back('\t');
    } else if (code == "0D") {
      out->push_back('\r');
    } else if (code == "0A") {
      out->push_back('\n');
    } else if (code == "25") {
      out->push_back('%');
    } else {
      return false;
    }
    i += 2;
  }
  return true;
}

// Rejects empty text, more than 20 digits and leading zeros, so each number has one spelling,
// while "0" stays allowed. The overflow test runs before each step. With max 4294967295,
// "4294967295" passes because 429496729 is not above (4294967295 - 5) / 10 = 429496729.
// "4294967296" fails because 429496729 is above (4294967295 - 6) / 10 = 429496728.
bool ParseDecimal(std::string_view text, std::uint64_t max, std::uint64_t* value) {
  if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0')) return false;
  std::uint64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (result > (max - digit) / 10) return false;
    result = result * 10 + digit;
  }
  *value = result;
  return true;
}

bool ParseU32(std::string_view text, std::uint32_t* value) {
  std::uint64_t wide = 0;
  if (!ParseDecimal(text, 0xFFFFFFFFull, &wide)) return false;
  *value = static_cast<std::uint32_t>(wide);
  return true;
}

// "HKCU\Software\X" gives the root named "HKCU" and the path "Software\X". Text with no backslash,
// with nothing after it, or with an unknown root name fails.
bool ParseKey(std::string_view text, int* root, std::string* path) {
  const std::size_t slash = text.find('\\');
  if (slash == std::string_view::npos || slash + 1 == text.size()) return false;
  *root = Trace_RootFromName(text.substr(0, slash));
  if (*root < 0) return false;
  path->assign(text.substr(slash + 1));
  return true;
}

// An empty line gives one empty field, so every result has at least one field and f[0] is always
// there for ParseRecord.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// Fields are joined as they are given; escaping them is left to the caller.
std::string Join(std::initializer_list<std::string> fields) {
  std::string line;
  bool first = true;
  for (const std::string& field : fields) {
    if (!first) line += '\t';
    line += field;
    first = false;
  }
  return line;
}

std::string ResultText(const TraceResult& result) {
  switch (result.kind) {
    case TraceResultKind::kOk:
      return "ok";
    case TraceResultKind::kFailed:
      return "failed " + std::to_string(result.code);
    case TraceResultKind::kTimedOut:
      return "timed-out";
  }
  // A kind outside the three is written as "ok".
  return "ok";
}

// A failure code is read as a decimal number that must fit in 32 bits; leading zeros or a sign
// make the line fail.
bool ParseResult(std::string_view text, TraceResult* result) {
  if (text == "ok") {
    *result = {TraceResultKind::kOk, 0};
    return true;
  }
  if (text == "timed-out") {
    *result = {TraceResultKind::kTimedOut, 0};
    return true;
  }
  constexpr std::string_view kFailed = "failed ";
  if (text.substr(0, kFailed.size()) != kFailed) return false;
  std::uint32_t code = 0;
  if (!ParseU32(text.substr(kFailed.size()), &code)) return false;
  *result = {TraceResultKind::kFailed, code};
  return true;
}

std::string RecordLine(const TraceRecord& r) {
  // A root that has no name is written as "HKLM".
  const std::string root = Trace_RootName(r.root) ? Trace_RootName(r.root) : "HKLM";
  switch (r.kind) {
    case TraceRecordKind::kEntry:
      // An entry line keeps the root and the escaped path in one field, split by ':'. The other
      // registry lines join root and path with a backslash and escape them together.
      return Join({"entry", root + ":" + Escape(r.path), Escape(r.name)});
    case TraceRecordKind::kCreatedFolder:
      return Join({"created", "folder", Escape(r.path)});
    case TraceRecordKind::kCreatedFile:
      return Join({"created", "file", Escape(r.path), std::to_string(r.size), HexText_Number(r.time, 16)});
    case TraceRecordKind::kCreatedKey:
      return Join({"created", "key", Escape(root + "\\" + r.path)});
    case TraceRecordKind::kCreatedValue:
      return Join({"created", "value", Escape(root + "\\" + r.path), Escape(r.name), std::to_string(r.type),
                   HexText_Bytes(r.data)});
    case TraceRecordKind::kChangedValue:
      return Join({"changed", "value", Escape(root + "\\" + r.path), Escape(r.name),
                   std::to_string(r.oldType), HexText_Bytes(r.oldData), std::to_string(r.type),
                   HexText_Bytes(r.data)});
    case TraceRecordKind::kChangedFile:
      return Join({"changed", "file", Escape(r.path), std::to_string(r.oldSize),
                   HexText_Number(r.oldTime, 16), std::to_string(r.size), HexText_Number(r.time, 16)});
  }
  return std::string();
}

// One record line, its fields still escaped.
bool ParseRecord(const std::vector<std::string_view>& f, TraceRecord* r) {
  // Field counts are checked for each kind: 3 for an entry, a created folder and a created key, 5
  // for a created file, 7 for a changed file, 6 for a created value and 8 for a changed value.
  // Paths of entries, folders and files must not be empty.
  std::string first, second;
  if (f[0] == "entry") {
    if (f.size() != 3) return false;
    const std::size_t colon = f[1].find(':');
    if (colon == std::string_view::npos) return false;
    r->kind = TraceRecordKind::kEntry;
    r->root = Trace_RootFromName(f[1].substr(0, colon));
    return r->root >= 0 && Unescape(f[1].substr(colon + 1), &r->path) && !r->path.empty() &&
           Unescape(f[2], &r->name);
  }
  // The first field must be "created" or "changed". A changed folder or changed key matches no
  // branch and fails at the end.
  if (f.size() < 3) return false;
  const bool created = f[0] == "created";
  if (!created && f[0] != "changed") return false;
  std::string key;
  // The third field is unescaped once here. It serves as the folder or file path, or as the root
  // and key path of a key or value line.
  if (!Unescape(f[2], &key)) return false;
  if (f[1] == "folder" && created) {
    r->kind = TraceRecordKind::kCreatedFolder;
    r->path = key;
    return f.size() == 3 && !r->path.empty();
  }
  if (f[1] == "file") {
    r->path = key;
    if (r->path.empty()) return false;
    if (created) {
      r->kind = TraceRecordKind::kCreatedFile;
      return f.size() == 5 && ParseDecimal(f[3], ~0ull, &r->size) && HexText_ParseNumber(f[4], 16, &r->time);
    }
    r->kind = TraceRecordKind::kChangedFile;
    return f.size() == 7 && ParseDecimal(f[3], ~0ull, &r->oldSize) &&
           HexText_ParseNumber(f[4], 16, &r->oldTime) && ParseDecimal(f[5], ~0ull, &r->size) &&
           HexText_ParseNumber(f[6], 16, &r->time);
  }
  if (f[1] == "key" && created) {
    r->kind = TraceRecordKind::kCreatedKey;
    return f.size() == 3 && ParseKey(key, &r->root, &r->path);
  }
  if (f[1] == "value") {
    if (!ParseKey(key, &r->root, &r->path)) return false;
    if (created) {
      r->kind = TraceRecordKind::kCreatedValue;
      return f.size() == 6 && Unescape(f[3], &r->name) && ParseU32(f[4], &r->type) &&
             HexText_ParseBytes(f[5], &r->data);
    }
    r->kind = TraceRecordKind::kChangedValue;
    return f.size() == 8 && Unescape(f[3], &r->name) && ParseU32(f[4], &r->oldType) &&
           HexText_ParseBytes(f[5], &r->oldData) && ParseU32(f[6], &r->type) &&
           HexText_ParseBytes(f[7], &r->data);
  }
  return false;
}

// Reads count digits starting at at as one decimal number and checks that it lies within [min,
// max]. The text is indexed without a bounds check, so the caller checks the length first.
bool IsDigits(std::string_view text, std::size_t at, std::size_t count, int min, int max) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return value >= min && value <= max;
}

}  // namespace

const char* Trace_RootName(int root) {
  return root >= 0 && root < kTraceRootCount ? kRootNames[root] : nullptr;
}

int Trace_RootFromName(std::string_view name) {
  for (int root = 0; root < kTraceRootCount; ++root)
    if (name == kRootNames[root]) return root;
  return -1;
}

std::uint32_t Trace_Crc32(std::uint32_t crc, std::string_view bytes) { return Crc32_Update(crc, bytes); }

// With every field in its range the text is 19 characters long. The 32-byte buffer leaves room for
// wider numbers, which snprintf cuts short rather than overflowing.
std::string Trace_TimeText(int year, int month, int day, int hour, int minute, int second) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return text;
}

// Checks the "YYYY-MM-DD hh:mm:ss" shape that Trace_TimeText writes. The day may be up to 31 in
// any month.
bool Trace_IsTimeText(std::string_view t) {
  return t.size() == 19 && t[4] == '-' && t[7] == '-' && t[10] == ' ' && t[13] == ':' && t[16] == ':' &&
         IsDigits(t, 0, 4, 1601, 9999) && IsDigits(t, 5, 2, 1, 12) && IsDigits(t, 8, 2, 1, 31) &&
         IsDigits(t, 11, 2, 0, 23) && IsDigits(t, 14, 2, 0, 59) && IsDigits(t, 17, 2, 0, 59);
}

// The CR LF is appended before the CRC is taken, so the CRC covers each line's exact bytes, just
// as the decoder's CRC does over the raw line.
std::string TraceEncoder::Counted(std::string line) {
  line += kLineEnd;
  crc_ = Trace_Crc32(crc_, line);
  return line;
}

std::string TraceEncoder::Header(const TraceHeader& h) {
  // One line after the other: the CRC follows the order the lines are counted in.
  std::string text = Counted(std::string(kFirstLine));
  text += Counted(Join({"installer", Escape(h.installer)}));
  text += Counted(Join({"arguments", Escape(h.arguments)}));
  text += Counted(Join({"started", Escape(h.started)}));
  text += Counted(Join({"finished", Escape(h.finished)}));
  text += Counted(Join({"result", ResultText(h.result)}));
  return text;
}

std::string TraceEncoder::Record(const TraceRecord& record) {
  // count_ counts records only; header lines enter the CRC but not the count.
  ++count_;
  return Counted(RecordLine(record));
}

std::string TraceEncoder::End() {
  // The end line itself never enters the CRC, which matches the decoder, since it compares its CRC
  // before the end line could be added.
  return Join({"end", std::to_string(count_), HexText_Number(crc_, 8)}) + std::string(kLineEnd);
}

// The bytes up to each LF form one line. A line split across several Feed calls is gathered in
// pending_ and passed to Line once its LF arrives. After one failure, every later call returns
// false.
bool TraceDecoder::Feed(std::string_view bytes) {
  if (failed_) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = bytes.find('\n', start);
    if (lf == std::string_view::npos) break;
    std::string_view piece = bytes.substr(start, lf + 1 - start);
    bool ok;
    if (pending_.empty()) {
      ok = Line(piece);
    } else {
      pending_.append(piece);
      ok = Line(pending_);
      pending_.clear();
    }
    if (!ok) {
      failed_ = true;
      return false;
    }
    start = lf + 1;
  }
  pending_.append(bytes.substr(start));
  // Nothing may follow the end line, not even part of a line.
  if (ended_ && !pending_.empty()) failed_ = true;
  return !failed_;
}

// One whole line with its CR LF.
bool TraceDecoder::Line(std::string_view raw) {
  // A line must end in CR LF, hold no other CR, and come before the end line; any line after the
  // end line fails here.
  if (ended_ || raw.size() < 2 || raw[raw.size() - 2] != '\r') return false;
  const std::string_view line = raw.substr(0, raw.size() - 2);
  if (line.find('\r') != std::string_view::npos) return false;
  const std::vector<std::string_view> fields = Split(line);
  if (headerLines_ < kHeaderLines) {
    if (headerLines_ == 0) {
      if (line != kFirstLine) return false;
    } else {
      if (fields.size() != 2 || fields[0] != kHeaderNames[headerLines_ - 1]) return false;
      std::string value;
      if (!Unescape(fields[1], &value)) return false;
      switch (headerLines_) {
        case 1:
          header_.installer = value;
          break;
        case 2:
          header_.arguments = value;
          break;
        case 3:
          header_.started = value;
          if (!Trace_IsTimeText(value)) return false;
          break;
        case 4:
          header_.finished = value;
          if (!Trace_IsTimeText(value)) return false;
          break;
        case 5:
          // "ok" and the like hold no escapes: the field must read as written.
          if (fields[1] != value || !ParseResult(value, &header_.result)) return false;
          break;
      }
    }
    crc_ = Trace_Crc32(crc_, raw);
    // onHeader gets the whole header once the sixth header line is taken, and only after that are
    // lines read as records.
    if (++headerLines_ == kHeaderLines && onHeader) onHeader(header_);
    return true;
  }
  // The count and CRC must equal what has been counted so far.
  if (fields[0] == "end") {
    std::uint64_t count = 0, crc = 0;
    if (fields.size() != 3 || !ParseDecimal(fields[1], ~0ull, &count) || count != count_ ||
        !HexText_ParseNumber(fields[2], 8, &crc) || crc != crc_)
      return false;
    ended_ = true;
    return true;
  }
  TraceRecord record;
  if (!ParseRecord(fields, &record)) return false;
  // The CRC and the count advance only after a record parses, so a bad line changes neither.
  crc_ = Trace_Crc32(crc_, raw);
  ++count_;
  if (onRecord) onRecord(record);
  return true;
}

bool TraceDecoder::Finish() {
  // A stream that stopped without its end line, or with a partial line left over, fails here and
  // stays failed.
  if (failed_ || !ended_ || !pending_.empty()) failed_ = true;
  return !failed_;
}

std::string Trace_Encode(const TraceFile& trace) {
  TraceEncoder encoder;
  std::string text = encoder.Header(trace.header);
  for (const TraceRecord& record : trace.records) text += encoder.Record(record);
  return text + encoder.End();
}

bool Trace_Decode(std::string_view text, TraceFile* trace) {
  TraceFile decoded;
  TraceDecoder decoder;
  // The callbacks gather into a local TraceFile, and *trace is replaced only after both Feed and
  // Finish succeed.
  decoder.onHeader = [&decoded](const TraceHeader& header) { decoded.header = header; };
  decoder.onRecord = [&decoded](const TraceRecord& record) { decoded.records.push_back(record); };
  if (!decoder.Feed(text) || !decoder.Finish()) return false;
  *trace = std::move(decoded);
  return true;
}
