// How well maps fit a trace: under each of several tables, how many of the
// trace's call-stack sections begin in _sdtcs. The sections and their first
// frames are those that the rewriting pass finds, found by the pass itself
// run with its output thrown away, so that this evidence and the warnings of
// a pass that follows can never disagree.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/host.h"
#include "tool/pass/trace_rewriter.h"
#include "tool/symbols/symbol_table.h"

namespace tool {

struct SectionEvidence {
  std::uint64_t sections = 0;            // the sections that the pass calibrates
  std::vector<std::uint64_t> in_anchor;  // for each table, those whose first frame lies in its _sdtcs
  bool read_failed = false;
  int read_error = 0;  // the host's error number of the failed read; 0 when unknown
  // The pass stopped short (memory ran out, a thread failed): the counts
  // cover only a part of the trace and choose nothing.
  PassStop stopped = PassStop::NONE;
};

// Runs the pass over the whole trace, as `options` say, and closes it. The
// trace is read once, whatever the number of tables; the pass only finds the
// sections, and resolves nothing.
SectionEvidence gather_section_evidence(std::unique_ptr<host::File> trace, std::span<const SymbolTable* const> tables,
                                        const PassOptions& options = {});

}  // namespace tool
