/*
 * Runs the trace rewriting pass on in-memory files and compares the written bytes, the returned
 * outcome and the calibration reports with worked-out results. A trace goes in as text, a small
 * symbol table supplies the names, and rewrite() or calibrations_of() hands back what the pass
 * produced. The first readable frame of a section fixes how selectors become segments for the rest
 * of that section, so the expected addresses follow from that frame. Several tests repeat with
 * reads of 1, 7 and 4096 bytes, because the result must not depend on where a read ends. Output is
 * buffered, so it is flushed before the written bytes are compared.
 */
#include "tool/pass/trace_rewriter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "host/text_reader.h"
#include "tests/support/memory_file.h"
#include "tests/tool/pass/kept_calibration.h"
#include "tests/tool/pass/random_trace.h"
#include "tool/pass/rewrite_trace.h"

namespace {

using testing_support::MemoryFile;

// Segment 1 holds START and NEXT; _sdtcs is in segment 5. A first frame at
// selector 2F calibrates base 7, so selector 0F is segment 1; a first frame at
// 4F calibrates base 27, so selector 2F is segment 1.
tool::SymbolTable small_map() {
  tool::SymbolTable table;
  // Each entry is a hexadecimal segment:offset and a name, in rising address order. END closes the
  // list: the raw_forms case below expects an address in its segment to come out as numbers, not
  // as END plus a distance.
  const bool loaded =
      tool::load_map_from(table, std::make_unique<MemoryFile>("Publics by Value\r\n\r\n"
                                                              " 0001:0010  START\r\n 0001:0040  NEXT\r\n"
                                                              " 0005:0120  _sdtcs\r\n 0009:0000  END\r\n"))
          .loaded();
  // EXPECT, because the fatal ASSERT macros return without a value and so do not compile in a
  // function that returns one. A failed load is reported here, and the tests that use the table
  // then go on and fail too.
  EXPECT_TRUE(loaded);
  return table;
}

struct Rewritten {
  std::string output;
  tool::RewriteOutcome outcome;
};

// Runs one whole pass and returns both the bytes and the outcome. The table is built anew for each
// call unless the caller hands one over, so no state passes from one call to the next. The empty
// fourth argument of rewrite_trace means that no calibration reports are wanted.
Rewritten rewrite(const std::string& trace, std::size_t chunk_size = 4096, const tool::PassOptions& options = {},
                  tool::SymbolTable table = small_map()) {
  MemoryFile output_file;
  tool::OutputStream output(output_file, 16);  // a small buffer exercises the flushes
  Rewritten result;
  result.outcome = tool::rewrite_trace(std::make_unique<MemoryFile>(trace, chunk_size), output, table, {}, options);
  // Must come before written(): up to a buffer of output may still be waiting in the stream.
  EXPECT_TRUE(output.flush());
  result.output = output_file.written();
  return result;
}

struct PassCase {
  const char* label;
  std::string trace;
  std::string output;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of PassCase.
// Without it a failure would show the case as raw bytes.
void PrintTo(const PassCase& c, std::ostream* out) { *out << c.label; }

class RewriteTrace : public ::testing::TestWithParam<PassCase> {};

TEST_P(RewriteTrace, WritesExactlyTheseBytes) {
  const PassCase& c = GetParam();
  // One-byte reads put a boundary inside each CR LF, header and frame; seven-byte reads move the
  // boundary along the lines; 4096 takes in a short trace at once.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
    EXPECT_EQ(rewrite(c.trace, chunk).output, c.output) << "chunk " << chunk;
  }
}

const std::string SECTION = "Call Stack Trace\n head\n";
const std::string SECTION_OUT = "Call Stack Trace\r\n head\r\n";
// Selector 2F with base 7 is (2F - 7) / 8 = 5, the segment of _sdtcs, and offset 130 - 120 leaves
// +10. Putting this frame first gives a section base 7.
const std::string FIRST = "#0 002F:0130 A\n";
const std::string FIRST_OUT = "    #0 _sdtcs+10 A\r\n";

// Numbers worth knowing: a piece holds at most 127 characters, so 120 dots leave only 7 characters
// of the header in the first piece and it is not recognised. The first word is padded to six
// columns and a fourth word is dropped. 000F:000A stays raw because offset A lies below START at
// 10. After a calibrated frame, a line that begins with a space ends the section and loses its
// text, even if that text holds the header. The NUL case passes explicit lengths, since a plain
// literal would stop at the NUL. Labels become test names: letters, digits and underscores, no
// duplicates.
INSTANTIATE_TEST_SUITE_P(
    Cases, RewriteTrace,
    ::testing::Values(
        PassCase{"plain_lf", "one\ntwo\n", "one\r\ntwo\r\n"},
        PassCase{"plain_crlf", "one\r\ntwo\r\n", "one\r\ntwo\r\n"}, PassCase{"empty", "", ""},
        PassCase{"last_line_without_break", "one\ntwo", "one\r\ntwo"},
        PassCase{"ctrl_z_ends_the_input", "one\n\x1atwo\n", "one\r\n"}, PassCase{"lone_cr_kept", "a\rb\n", "a\rb\r\n"},
        PassCase{"nul_kept", std::string("a\0b\n", 4), std::string("a\0b\r\n", 5)},
        PassCase{"header_case_matters", "call stack trace\nx\n#0 002F:0130 A\n",
                 "call stack trace\r\nx\r\n#0 002F:0130 A\r\n"},
        PassCase{"header_split_over_two_pieces", std::string(120, '.') + "Call Stack Trace\nx\n#0 002F:0130 A\n",
                 std::string(120, '.') + "Call Stack Trace\r\nx\r\n#0 002F:0130 A\r\n"},
        PassCase{"header_inside_text", "== Call Stack Trace of task 3 ==\n head\n" + FIRST + "\nafter\n",
                 "== Call Stack Trace of task 3 ==\r\n head\r\n" + FIRST_OUT + "\r\nafter\r\n"},
        PassCase{"frames_and_end_line", SECTION + FIRST + "ABCD 000F:0020 X\n#2 000F:0050 Y drop\n\nafter\n",
                 SECTION_OUT + FIRST_OUT + "  ABCD START+10 X\r\n    #2 NEXT+10 Y\r\n\r\nafter\r\n"},
        PassCase{"no_third_word", SECTION + "#0 002F:0130\n#1 000F:0010\n",
                 SECTION_OUT + "    #0 _sdtcs+10 \r\n    #1 START+0 \r\n"},
        PassCase{"raw_forms", SECTION + FIRST + "#1 000F:000A a\n#2 004F:0123 b\n",
                 SECTION_OUT + FIRST_OUT + "    #1 0001:000A a\r\n    #2 0009:0123 b\r\n"},
        PassCase{"end_line_with_text_is_lost", SECTION + FIRST + " text Call Stack Trace\n#1 000F:0010 a\n",
                 SECTION_OUT + FIRST_OUT + "\r\n#1 000F:0010 a\r\n"},
        PassCase{"two_sections_two_calibrations",
                 SECTION + FIRST + "#1 000F:0010 a\n\nbetween\n" + SECTION + "#0 004F:0130 B\n#1 002F:0010 b\n\n",
                 SECTION_OUT + FIRST_OUT + "    #1 START+0 a\r\n\r\nbetween\r\n" + SECTION_OUT +
                     "    #0 _sdtcs+10 B\r\n    #1 START+0 b\r\n\r\n"},
        PassCase{"ends_after_the_header", "Call Stack Trace\n", "Call Stack Trace\r\n"},
        PassCase{"ends_inside_frames", SECTION + FIRST + "#1 000F:0010 a",
                 SECTION_OUT + FIRST_OUT + "    #1 START+0 a\r\n"},
        PassCase{"first_frame_line_is_never_an_end_line", SECTION + " 002F:0130 A\n\nafter\n",
                 SECTION_OUT + " 002F:0130 A\r\n\r\nafter\r\n"},
        PassCase{"calibrated_on_the_first_readable_frame", SECTION + "\n\tgarbage\n#0 002F:0130 A\n#1 000F:0010 a\n",
                 SECTION_OUT + "\r\n\tgarbage\r\n" + FIRST_OUT + "    #1 START+0 a\r\n"},
        PassCase{"unreadable_frame_lines_are_kept", SECTION + FIRST + "TOOLONGWORD 000F:0010 a\n#2 nothex\n",
                 SECTION_OUT + FIRST_OUT + "TOOLONGWORD 000F:0010 a\r\n#2 nothex\r\n"},
        PassCase{"long_free_text_comes_out_whole", std::string(300, 'x') + "\n", std::string(300, 'x') + "\r\n"},
        PassCase{"long_frame_line_in_pieces", SECTION + "#1 002F:0130 " + std::string(114, 'w') + "\nafter\n",
                 // The rewritten first piece gets CR LF; the piece that is only
                 // the line break ends the section.
                 SECTION_OUT + "    #1 _sdtcs+10 " + std::string(114, 'w') + "\r\n\r\nafter\r\n"},
        PassCase{"long_third_word_is_not_cut", SECTION + "#1 002F:0130 " + std::string(100, 'w') + "\n",
                 SECTION_OUT + "    #1 _sdtcs+10 " + std::string(100, 'w') + "\r\n"},
        PassCase{"unreadable_long_piece_gets_a_line_end", SECTION + FIRST + std::string(130, 'z') + "\n",
                 SECTION_OUT + FIRST_OUT + std::string(127, 'z') + "\r\nzzz\r\n"}),
    [](const auto& case_info) { return std::string(case_info.param.label); });

// Collects what the pass reports through its callback, in the order of the sections; the rewritten
// text is ignored. Reads of 5 bytes make sure that the reported frame text and line numbers
// survive a line that arrives in several reads.
std::vector<testing_support::KeptCalibration> calibrations_of(const std::string& trace, tool::SymbolTable table,
                                                              const tool::PassOptions& options = {}) {
  MemoryFile output_file;
  tool::OutputStream output(output_file);
  std::vector<testing_support::KeptCalibration> records;
  tool::rewrite_trace(
      std::make_unique<MemoryFile>(trace, 5), output, table,
      [&](const tool::SectionCalibration& record) { records.emplace_back(record); }, options);
  return records;
}

TEST(SectionCalibrations, EachSectionReportsItsFirstReadableFrame) {
  const std::string trace = "x\r\n" + std::string(300, 'y') + "\nCall Stack Trace\r\n head\n#0 002F:0130 A\n\n" +
                            "Call Stack Trace\n head\n\tgarbage\n#0 000F:0010 B\n#1 000F:0010 B\n";
  const std::vector<testing_support::KeptCalibration> records = calibrations_of(trace, small_map());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].line_number, 5u);
  EXPECT_EQ(records[0].frame, "#0 002F:0130 A");
  EXPECT_EQ(records[0].resolved, "_sdtcs+10");
  EXPECT_TRUE(records[0].in_anchor);
  EXPECT_EQ(records[0].base, std::optional<std::uint16_t>(7));
  EXPECT_EQ(records[1].line_number, 10u);
  // The frame is taken to be in segment 5, but offset 10 is below _sdtcs at 120, so the entry
  // before it is used: 10 - 40 wraps in 16 bits to FFD0.
  EXPECT_EQ(records[1].resolved, "NEXT+ffd0") << "below the anchor's own address";
  EXPECT_FALSE(records[1].in_anchor);
  // The base is whatever makes the selector segment 5: 0F - 5 * 8 = -19 in hex, which is FFE7 in
  // 16 bits.
  EXPECT_EQ(records[1].base, std::optional<std::uint16_t>(0xFFE7));
}

TEST(SectionCalibrations, AMapWithoutTheAnchorGivesNoBase) {
  tool::SymbolTable table;
  ASSERT_TRUE(tool::load_map_from(table, std::make_unique<MemoryFile>("Publics by Value\r\n\r\n 0001:0010  START\r\n"
                                                                      " 0009:0000  END\r\n"))
                  .loaded());
  const std::vector<testing_support::KeptCalibration> records =
      calibrations_of("Call Stack Trace\n head\n#0 0008:0020 A\n", std::move(table));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].line_number, 3u);
  // With no anchor the selector is simply divided by 8: 0008 gives segment 1, and 20 - 10 leaves
  // +10. The frame is still reported, but without a base.
  EXPECT_EQ(records[0].resolved, "START+10");
  EXPECT_FALSE(records[0].in_anchor);
  EXPECT_FALSE(records[0].base);
}

// Whatever the sizes of the reads: the headers, and while there is none, the
// first line that holds the header in another case within one piece.
TEST(SectionFindings, TheHeadersAndTheFirstHeaderInAnotherCase) {
  struct Case {
    const char* label;
    std::string trace;
    std::uint64_t headers;
    std::uint64_t other_case_line;  // 0: none
    std::string other_case_text;
  };
  // Exactly one full piece, so that the header text after it starts at the beginning of the second
  // piece. The line number must still be 2, since pieces of one line are not counted as lines.
  const std::string LONG(127, '.');
  const std::vector<Case> cases = {
      {"nothing", "", 0, 0, ""},
      {"two sections", SECTION + FIRST + "\n" + SECTION + FIRST, 2, 0, ""},
      {"another case", "dump\r\nx CALL STACK TRACE y\r\n", 0, 2, "CALL STACK TRACE"},
      {"the first of two", "a\ncall stack trace\nCall STACK Trace\n", 0, 2, "call stack trace"},
      {"across the cut of a long line", std::string(120, '.') + "call stack trace\n", 0, 0, ""},
      {"in a later piece of a long line", "a\n" + LONG + "cALL sTACK tRACE\n", 0, 2, "cALL sTACK tRACE"},
      {"a last line without its break", "a\nb\nCALL STACK TRACE", 0, 3, "CALL STACK TRACE"},
      {"after a section it is not looked for", SECTION + "\nCALL STACK TRACE\n", 1, 0, ""},
      {"before a section", "CALL STACK TRACE\n" + SECTION, 1, 1, "CALL STACK TRACE"},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      const tool::SectionFindings found = rewrite(c.trace, chunk).outcome.sections;
      EXPECT_EQ(found.headers, c.headers) << c.label << ", chunk " << chunk;
      // Line numbers start at 1, which leaves 0 free to stand for no match.
      EXPECT_EQ(found.other_case ? found.other_case->line_number : 0, c.other_case_line) << c.label;
      EXPECT_EQ(found.other_case ? found.other_case->text : "", c.other_case_text) << c.label;
    }
  }
}

TEST(SectionCalibrations, ThePassHandsBackTheLastCalibrationAndLeavesTheTableAsItWas) {
  // One const table serves all the passes below, so anything a pass left behind in it would show
  // in the next result.
  const tool::SymbolTable table = small_map();
  const auto last_calibration = [&](const std::string& trace) {
    MemoryFile output_file;
    tool::OutputStream output(output_file);
    return tool::rewrite_trace(std::make_unique<MemoryFile>(trace), output, table).calibration;
  };
  EXPECT_EQ(last_calibration("no section\n"), tool::Calibration{});
  const tool::Calibration first{5, 7, 3};
  EXPECT_EQ(last_calibration(SECTION + FIRST), first);
  // The second section replaces the first calibration. Only the middle value changes, because the
  // anchor is the same and selector 0F gives base FFE7.
  EXPECT_EQ(last_calibration(SECTION + FIRST + "\n" + SECTION + "#0 000F:0010 B\n"), (tool::Calibration{5, 0xFFE7, 3}));
  EXPECT_EQ(last_calibration(SECTION + FIRST + "\nfree text\n"), first) << "kept after the section";
  EXPECT_EQ(last_calibration(SECTION + FIRST), first) << "every pass begins uncalibrated";
}

std::string with_lf(const std::string& text) {
  std::string lf;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR is dropped only when an LF follows directly. In CR CR LF the first CR stays and the
    // second goes, and a CR at the very end stays because nothing follows it.
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') lf += text[i];
  }
  return lf;
}

tool::PassOptions lf_form() {
  tool::PassOptions options;
  options.form.lf = true;
  return options;
}

// In the plain output every LF has its CR and a CR of the text never stands
// before an LF; so the LF form is exactly the plain output with each CR LF
// as LF, lone CRs kept.
TEST(OutputForms, LfIsThePlainOutputWithEveryCrLfAsLf) {
  // The CR LF left in the expected text is a CR of the input followed by the line's LF. Only the
  // CR that belongs to the line break is taken away.
  EXPECT_EQ(rewrite("a\rb\r\r\nc\n\r", 4096, lf_form()).output, "a\rb\r\nc\n\r");
  EXPECT_EQ(rewrite(SECTION + FIRST + "#1 000F:0010 a\r\n\r\nend", 4096, lf_form()).output,
            "Call Stack Trace\n head\n    #0 _sdtcs+10 A\n    #1 START+0 a\n\nend");
  // A fixed seed repeats the same traces on each run, so a failure can be reproduced.
  std::mt19937 random(17);
  for (const std::size_t lines : {1, 5, 40, 3000}) {
    for (int round = 0; round < 6; ++round) {
      const std::string trace = testing_support::random_trace(random, lines, round % 2 == 0);
      const std::string plain = rewrite(trace).output;
      for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        ASSERT_EQ(rewrite(trace, chunk, lf_form()).output, with_lf(plain)) << lines << " lines, chunk " << chunk;
      }
      // Only line numbers are compared: the form of the output must not change how input lines are
      // counted.
      const auto lines_of = [](const std::vector<testing_support::KeptCalibration>& records) {
        std::vector<std::uint64_t> numbers;
        for (const auto& record : records) numbers.push_back(record.line_number);
        return numbers;
      };
      ASSERT_EQ(lines_of(calibrations_of(trace, small_map(), lf_form())),
                lines_of(calibrations_of(trace, small_map())));
    }
  }
}

TEST(OutputForms, FullNamesAreWrittenWhole) {
  // With this name and the 110-character third word the last rewritten line reaches 234
  // characters, well beyond a 127-character piece, so a limit on the written line would show.
  const std::string name(114, 'N');
  tool::SymbolTable table;
  ASSERT_TRUE(tool::load_map_from(table,
                                  std::make_unique<MemoryFile>("Publics by Value\r\n\r\n 0001:0010  " + name +
                                                               "\r\n 0005:0120  _sdtcs\r\n 0009:0000  END\r\n"),
                                  tool::SymbolNames::FULL)
                  .loaded());
  const std::string third(110, 'w');
  // The common shape, one that is not, and one read in pieces.
  const std::string trace = SECTION + FIRST + "#1 000F:0010 a\nLONGER\t000F:0011   b\n#3 000F:0012 " + third + "\n";
  // LONGER already fills the six columns and gets no padding, while the tab and the three spaces
  // of its line each come out as one space.
  EXPECT_EQ(rewrite(trace, 4096, {}, std::move(table)).output, SECTION_OUT + FIRST_OUT + "    #1 " + name +
                                                                   "+0 a\r\nLONGER " + name + "+1 b\r\n    #3 " + name +
                                                                   "+2 " + third + "\r\n");
}

TEST(WriteText, TurnsEveryLineFeedIntoCrLf) {
  MemoryFile file;
  tool::OutputStream output(file);
  tool::write_text(output, "a\nb\n\nc", false);
  // The last argument asks for one more line end after the text: empty text gives one CR LF, and a
  // lone LF gives two.
  tool::write_text(output, "", true);
  tool::write_text(output, "\n", true);
  ASSERT_TRUE(output.flush());
  EXPECT_EQ(file.written(), "a\r\nb\r\n\r\nc\r\n\r\n\r\n");
}

TEST(RewriteTraceFailures, AWriteFailureStopsThePass) {
  std::string trace;
  for (int i = 0; i < 100000; ++i) trace += "line of free text\n";
  auto input = std::make_unique<MemoryFile>(trace);
  // The pass takes ownership of the input, so the probe is the only way left to see how often it
  // was read and whether it was closed.
  MemoryFile::Probe probe;
  input->attach(probe);
  MemoryFile output_file;
  output_file.fail_writes_after(1000);
  tool::OutputStream output(output_file, 256);
  tool::SymbolTable table = small_map();
  const tool::RewriteOutcome outcome = tool::rewrite_trace(std::move(input), output, table);
  EXPECT_TRUE(outcome.write_failed);
  EXPECT_FALSE(outcome.read_failed);
  // The trace is 1.8 million bytes and the output fails after 1000, so a small number of reads
  // shows that the pass stopped early and did not run through the rest.
  EXPECT_LT(probe.read_calls, 5u);
  EXPECT_TRUE(probe.closed);
}

TEST(RewriteTraceFailures, AReadFailureIsReportedAfterWhatWasRead) {
  auto input = std::make_unique<MemoryFile>("one\ntwo\nthree\n");
  // Six bytes are "one", its LF and "tw". The unfinished line is written as far as it came, with
  // no line end added, and the output itself still flushes.
  input->fail_reads_after(6);
  MemoryFile output_file;
  tool::OutputStream output(output_file);
  tool::SymbolTable table = small_map();
  const tool::RewriteOutcome outcome = tool::rewrite_trace(std::move(input), output, table);
  EXPECT_TRUE(outcome.read_failed);
  ASSERT_TRUE(output.flush());
  EXPECT_EQ(output_file.written(), "one\r\ntw");
}

// The pass takes whole buffers of lines where it can; fed piece by piece,
// as the reader gives them, the rewriter must write the same bytes.
std::string rewrite_piece_by_piece(const std::string& trace) {
  tool::SymbolTable table = small_map();
  MemoryFile output_file;
  tool::OutputStream output(output_file);
  tool::TraceRewriter rewriter(table, output);
  host::TextReader reader(std::make_unique<MemoryFile>(trace));
  // The loop ends when no piece is given. An empty piece, as for a blank line, still counts as one
  // and must reach the rewriter, since it can end a section.
  while (const std::optional<std::string_view> piece = reader.read_piece(tool::TRACE_PIECE)) {
    rewriter.rewrite_piece(*piece);
  }
  EXPECT_TRUE(output.flush());
  return output_file.written();
}

TEST(WholeLines, GiveWhatThePiecesGive) {
  std::mt19937 random(6);
  // From a single line up to traces far larger than one 4096-byte read, so that sections and lines
  // also fall across buffer ends.
  for (const std::size_t lines : {1, 2, 5, 40, 400, 30000}) {
    for (int round = 0; round < 8; ++round) {
      const std::string trace = testing_support::random_trace(random, lines);
      ASSERT_EQ(rewrite(trace).output, rewrite_piece_by_piece(trace)) << lines << " lines, round " << round;
    }
  }
}

}  // namespace
