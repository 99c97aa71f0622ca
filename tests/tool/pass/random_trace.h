// Random traces for the tests that compare two ways of running the pass:
// lines of every kind the pass tells apart (headers, frames of the common
// shape and of others, end lines, long and unreadable lines, a header split
// over two pieces, lone CRs, NULs) with every kind of line end.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace testing_support {

// With `frame_heavy`, three lines in four are frames of the common shape,
// so that sections run long.
inline std::string random_trace(std::mt19937& random, std::size_t lines, bool frame_heavy = false) {
  const std::vector<std::string> kinds = {"#0 002F:0130 A",
                                          "#1 000F:0010 a",
                                          "#2 004F:0123 b",
                                          "Call Stack Trace",
                                          "free text",
                                          "#3 0047:0000",
                                          "ABCDEFG 000F:0010",
                                          " end",
                                          "",
                                          "\t",
                                          "x Call Stack Trace y",
                                          std::string(126, 'w'),
                                          std::string(127, 'v'),
                                          std::string(300, 'u'),
                                          std::string(110, '.') + "Call Stack Trace",
                                          "#3 000F:0040 " + std::string(120, 'z'),
                                          "Call Stack Trac",
                                          "CALL STACK TRACE",
                                          std::string(120, 'q') + "call stack trace",
                                          "a\rb",
                                          std::string("n\0l", 3)};
  constexpr std::size_t COMMON_FRAMES = 3;  // the first kinds
  const std::vector<std::string> ends = {"\r\n", "\n", "\r\r\n", "\r\n", "\n"};
  std::string trace;
  for (std::size_t i = 0; i < lines; ++i) {
    trace += kinds[frame_heavy && random() % 4 != 0 ? random() % COMMON_FRAMES : random() % kinds.size()];
    trace += ends[random() % ends.size()];
  }
  return trace;
}

}  // namespace testing_support
