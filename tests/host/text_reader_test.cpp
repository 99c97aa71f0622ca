/*
 * Checks how a reader turns the raw bytes of a file into pieces of text: CR LF becomes LF, Ctrl-Z
 * ends the text, and a line longer than the limit is cut. The parameterized cases go through
 * read_all, which collects pieces until the reader has no more, with several read and buffer sizes
 * that must not change the result. The remaining tests drive a reader directly for read errors,
 * the number of reads, closing, and the view of whole buffered lines. That view and the pieces
 * share one position, which skip moves forward in raw bytes.
 */
#include "host/text_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/memory_file.h"

namespace {

using testing_support::MemoryFile;

// An empty optional from read_piece means the end or a read error alike, so failed() is checked
// after the loop to tell them apart.
std::vector<std::string> read_all(const std::string& bytes, std::size_t max_length, std::size_t chunk_size,
                                  std::size_t buffer_size = 64 * 1024) {
  host::TextReader reader(std::make_unique<MemoryFile>(bytes, chunk_size), buffer_size);
  std::vector<std::string> pieces;
  while (const auto piece = reader.read_piece(max_length)) pieces.emplace_back(*piece);
  EXPECT_FALSE(reader.failed());
  return pieces;
}

// One input with the pieces it must give. The label also becomes the test's name, so it may hold
// only letters, digits and underscores and must differ from the other labels.
struct PieceCase {
  const char* label;
  std::string bytes;
  std::size_t max_length;
  std::vector<std::string> pieces;
};

// GoogleTest finds this by argument-dependent lookup and prints the label in place of a dump of
// the struct's bytes.
void PrintTo(const PieceCase& c, std::ostream* out) { *out << c.label; }

class TextReaderPieces : public ::testing::TestWithParam<PieceCase> {};

// Every case is read with chunk sizes that put the read boundaries at every
// place, and with a buffer barely larger than a piece.
TEST_P(TextReaderPieces, TranslatesAndCutsTheSameWhateverTheReadSizes) {
  const PieceCase& c = GetParam();
  for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{4096}}) {
    EXPECT_EQ(read_all(c.bytes, c.max_length, chunk), c.pieces) << "chunk " << chunk;
    // One byte more than a piece is the least that works: with a limit of 4, "abc\r\n" takes 5 raw
    // bytes to give the 4 characters "abc\n".
    EXPECT_EQ(read_all(c.bytes, c.max_length, chunk, c.max_length + 1), c.pieces) << "small buffer, chunk " << chunk;
  }
}

// The limit counts characters after translation. With a limit of 3, "abc\r\n" gives "abc" and then
// "\n" alone, as the break no longer fits. Only the CR directly before an LF is dropped, so
// "\r\r\n" gives "\r\n".
INSTANTIATE_TEST_SUITE_P(
    Cases, TextReaderPieces,
    ::testing::Values(PieceCase{"lf", "a\nb\n", 127, {"a\n", "b\n"}},
                      PieceCase{"crlf_and_last_line_without_break", "a\r\nb", 127, {"a\n", "b"}},
                      PieceCase{"lone_cr_kept", "a\rb\n", 127, {"a\rb\n"}},
                      PieceCase{"cr_cr_lf", "\r\r\n", 127, {"\r\n"}}, PieceCase{"cr_at_end_kept", "x\r", 127, {"x\r"}},
                      PieceCase{"ctrl_z_ends_text",
                                std::string("abc\x1a"
                                            "def\n"),
                                127,
                                {"abc"}},
                      PieceCase{"ctrl_z_after_cr", std::string("a\r\x1a\n"), 127, {"a\r"}},
                      PieceCase{"nul_is_ordinary", std::string("a\0b\n", 4), 127, {std::string("a\0b\n", 4)}},
                      PieceCase{"long_line_in_pieces", "abcdefghij\n", 4, {"abcd", "efgh", "ij\n"}},
                      PieceCase{"crlf_fills_last_place", "abc\r\nx", 4, {"abc\n", "x"}},
                      PieceCase{"crlf_just_past_limit", "abc\r\n", 3, {"abc", "\n"}}, PieceCase{"empty", "", 127, {}},
                      PieceCase{"only_crs", "\r\r\r", 2, {"\r\r", "\r"}}),
    [](const auto& case_info) { return std::string(case_info.param.label); });

TEST(TextReader, DeliversWhatWasReadThenReportsAReadError) {
  auto file = std::make_unique<MemoryFile>("ab\ncdef\n");
  // The first four bytes are "ab\n" and "c". The unfinished line is still handed out as a piece,
  // and the error is told only once nothing is left.
  file->fail_reads_after(4);
  host::TextReader reader(std::move(file));
  EXPECT_EQ(reader.read_piece(127), "ab\n");
  EXPECT_EQ(reader.read_piece(127), "c");
  EXPECT_EQ(reader.read_piece(127), std::nullopt);
  EXPECT_TRUE(reader.failed());
}

TEST(TextReader, ReadsLargeBlocksNotPieces) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "line of trace text\n";
  auto file = std::make_unique<MemoryFile>(text);
  // The reader takes ownership of the file, so this reference is the way to its counter and holds
  // only while the reader keeps the file.
  MemoryFile& raw = *file;
  host::TextReader reader(std::move(file));
  std::size_t pieces = 0;
  while (reader.read_piece(127)) ++pieces;
  EXPECT_EQ(pieces, 10000u);
  // The text is 10000 lines of 19 bytes, 190000 bytes in all. A read for each piece would take
  // thousands of calls.
  EXPECT_LT(raw.read_calls(), 10u);
}

TEST(TextReader, CloseClosesTheFile) {
  auto file = std::make_unique<MemoryFile>("a\n");
  // Declared before the reader and so destroyed after it: the probe can still be asked once the
  // file has been closed.
  MemoryFile::Probe probe;
  file->attach(probe);
  host::TextReader reader(std::move(file));
  EXPECT_EQ(reader.close(), 0);
  EXPECT_TRUE(probe.closed);
}

TEST(TextReader, BufferedLinesAreTheFilesBytesUpToTheLastLineFeed) {
  // A buffer of 16 bytes is topped up once less than half of it is left.
  host::TextReader reader(std::make_unique<MemoryFile>("a\r\nb\rc\nlong line\r\nrest", 3), 16);
  // These are raw bytes: CR LF stays as it is, and the CR inside "b\rc" ends no line.
  EXPECT_EQ(reader.buffered_lines(), "a\r\nb\rc\n");
  // Three raw bytes are "a\r\n", the whole first line.
  reader.skip(3);
  EXPECT_EQ(reader.read_piece(127), "b\rc\n") << "pieces go on where the skip ended";
  EXPECT_EQ(reader.buffered_lines(), "long line\r\n");
  reader.skip(11);
  // "rest" has no line feed, so it never appears in this view. A caller that works by lines must
  // fetch the last one with read_piece.
  EXPECT_EQ(reader.buffered_lines(), "") << "no line end is left";
  EXPECT_EQ(reader.read_piece(127), "rest");
  EXPECT_EQ(reader.read_piece(127), std::nullopt);
}

TEST(TextReader, BufferedLinesEndAtCtrlZ) {
  host::TextReader reader(
      std::make_unique<MemoryFile>(std::string("one\ntwo\n\x1a"
                                               "three\n")));
  EXPECT_EQ(reader.buffered_lines(), "one\ntwo\n");
  // Eight bytes are "one\ntwo\n", which leaves the position at the Ctrl-Z. From there both ways of
  // reading find the end, though more bytes follow.
  reader.skip(8);
  EXPECT_EQ(reader.buffered_lines(), "");
  EXPECT_EQ(reader.read_piece(127), std::nullopt);
}

}  // namespace
