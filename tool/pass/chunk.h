// A chunk of the trace in the threaded pass, and what its worker makes of
// it: the text as the file holds it (complete lines, or the pieces of one
// long line), the survey of its possible starts, and its rewritten parts
// with the sections calibrated in them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/pass/chunk_survey.h"
#include "tool/pass/pass_state.h"
#include "tool/pass/section_calibration.h"
#include "tool/symbols/resolve_address.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

// What the rewriter made of a part of the chunk. The sections calibrated in
// it are kept until the writer reports them: their frames are views into
// the chunk's text, their line numbers count from the chunk's start and
// their output offsets from the part's, and the texts they resolve to lie
// one after another in `resolved`, each as long as its section says.
struct RewrittenPart {
  std::vector<char> output;
  std::vector<SectionCalibration> sections;
  std::string resolved;
  PassState end_state;
  std::uint64_t line_feeds = 0;  // the chunk's LFs up to the part's end
  std::uint64_t calibrations = 0;
  SectionFindings findings;  // line numbers from the chunk's start

  void clear();
  std::string_view bytes() const { return {output.data(), output.size()}; }
};

struct Chunk {
  enum class Stage { FREE, READ, TAKEN, DONE };

  // The ring's, under its lock.
  Stage stage = Stage::FREE;
  std::size_t sequence = 0;
  bool published = false;    // what the hand-over needs of it is there
  bool start_known = false;  // `start` holds the state in which it begins
  PassState start;

  // The reader's.
  std::unique_ptr<char[]> text;  // room for a chunk's size
  std::size_t size = 0;

  // The worker's: the survey, when the chunk was taken before its start
  // was known; the chunk rewritten, or with an agreement what follows it;
  // and then what comes before the agreement, rewritten from the start.
  std::optional<ChunkSurvey> survey;
  RewrittenPart rewritten;
  RewrittenPart before_agreement;

  std::string_view view() const { return {text.get(), size}; }
  // The state in which the chunk leaves the pass when it begins in
  // `begins_in`, once it is published: from what its worker rewrote, or
  // from its survey.
  PassState end_state(const PassState& begins_in) const;
  bool agreed() const { return survey && survey->agreed_at; }
};

}  // namespace tool
