// Fuzzes the trace decoder, whole and in pieces. Whatever it accepts encodes back to the same bytes
// (the decoder takes nothing the encoder would not write), and feeding the same bytes in two pieces
// gives the same verdict: a trace is either read whole or refused whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backup/trace_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TraceFile trace;
  const bool accepted = Trace_Decode(text, &trace);
  TraceDecoder pieces;
  const std::size_t cut = size ? data[0] % size : 0;
  const bool piecewise = pieces.Feed(text.substr(0, cut)) && pieces.Feed(text.substr(cut)) && pieces.Finish();
  if (accepted != piecewise) std::abort();
  if (accepted && Trace_Encode(trace) != text) std::abort();
  return 0;
}
