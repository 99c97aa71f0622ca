#include "tool/pass/threaded_pass.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/output_sink.h"
#include "host/text_cut.h"
#include "tool/pass/chunk_agreement.h"

namespace tool {

namespace {

constexpr std::string_view THREADS_VARIABLE = "TRACESYM_THREADS=";
// More workers than this gained nothing: the one writer is the limit.
constexpr unsigned MAXIMUM_DEFAULT_THREADS = 8;
// What TRACESYM_THREADS may ask for, since each thread holds its chunks.
constexpr unsigned MAXIMUM_THREADS = 64;
constexpr std::size_t WORKER_BUFFER = 64 * 1024;
// Chunks beyond two per worker (one worked on, one read ahead): one being
// read, and some done and waiting for the writer, so that no worker waits
// for either. Fewer made 8 workers a third slower.
constexpr std::size_t SPARE_CHUNKS = 3;
// A chunk holds at least two pieces, so that one cut inside a long line
// still ends a piece.
constexpr std::size_t MINIMUM_CHUNK = 2 * TRACE_PIECE + 2;

std::optional<unsigned> threads_from_environment(host::Host& host) {
  for (std::size_t i = 0;; ++i) {
    const std::optional<std::string_view> entry = host.environment_string(i);
    if (!entry) return std::nullopt;
    if (!entry->starts_with(THREADS_VARIABLE)) continue;
    const std::string_view value = entry->substr(THREADS_VARIABLE.size());
    unsigned threads = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), threads);
    if (error != std::errc() || end != value.data() + value.size() || threads == 0) return std::nullopt;
    return threads;
  }
}

// Output of a worker, collected in memory for the writer.
class ChunkSink final : public host::OutputSink {
 public:
  explicit ChunkSink(std::vector<char>& bytes) : bytes_(bytes) {}
  bool write(std::span<const char> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  bool flush() override { return true; }

 private:
  std::vector<char>& bytes_;
};

// One chunk of the trace: complete lines, unless a line is longer than a
// chunk, which is then cut where a piece ends.
struct Chunk {
  enum class Stage { FREE, READ, TAKEN, DONE };
  Stage stage = Stage::FREE;
  std::size_t sequence = 0;
  std::unique_ptr<char[]> text;  // room for a chunk's size
  std::size_t size = 0;
  bool starts_mid_line = false;

  // What its worker made of it. The worker's output covers the text from
  // `start` on; the writer rewrites what comes before, knowing the state
  // in which the chunk begins. Without `speculated` the writer rewrites the
  // whole chunk; with `converged` false the worker took the chunk to begin
  // in free text, which the writer checks.
  bool speculated = false;
  bool converged = false;
  std::size_t start = 0;
  std::vector<char> output;
  PassState end_state;
  std::uint64_t line_feeds = 0;
  std::uint64_t calibrations = 0;
  SectionFindings findings;
  // The sections the worker calibrated, their frames in `text`.
  // The sections the worker calibrated, their frames in `text` and the
  // texts they resolve to one after another in `resolved`, each as long as
  // the record says.
  std::vector<SectionCalibration> records;
  std::string resolved;

  std::string_view view() const { return {text.get(), size}; }
};

// Reads the trace into chunks, ending each at its last LF; what follows
// goes to the front of the next one. The first Ctrl-Z ends the text.
class ChunkReader {
 public:
  ChunkReader(host::File& trace, std::size_t chunk_size) : trace_(trace), chunk_size_(chunk_size) {}

  // Fills the chunk; false when the text had ended before.
  bool fill(Chunk& chunk) {
    if (ended_ && carry_.empty()) return false;
    if (!chunk.text) chunk.text = std::make_unique_for_overwrite<char[]>(chunk_size_);
    std::copy(carry_.begin(), carry_.end(), chunk.text.get());
    chunk.size = carry_.size();
    chunk.starts_mid_line = mid_line_;
    carry_.clear();
    while (!ended_ && chunk.size < chunk_size_) read_more(chunk);
    if (!ended_) cut(chunk);
    return chunk.size > 0 || !ended_;
  }

  bool failed() const { return failed_; }
  int error() const { return error_; }

 private:
  void read_more(Chunk& chunk) {
    char* const free = chunk.text.get() + chunk.size;
    const std::optional<std::size_t> count = trace_.read(std::span<char>(free, chunk_size_ - chunk.size));
    const std::size_t got = count.value_or(0);
    const std::size_t text = host::text_length(std::string_view(free, got));
    chunk.size += text;
    if (!count) {
      failed_ = true;
      error_ = trace_.last_error();
    }
    ended_ = !count || got == 0 || text < got;
  }

  // Ends the chunk after its last LF. A chunk without one is a part of a
  // long line: it ends where a piece ends, and at least one byte before the
  // end, so that the next chunk tells whether a CR there ends the line.
  void cut(Chunk& chunk) {
    const std::string_view text = chunk.view();
    const std::size_t last_line_feed = text.rfind('\n');
    mid_line_ = last_line_feed == std::string_view::npos;
    const std::size_t end = mid_line_ ? (text.size() - 1) / TRACE_PIECE * TRACE_PIECE : last_line_feed + 1;
    carry_.assign(text.begin() + static_cast<std::ptrdiff_t>(end), text.end());
    chunk.size = end;
  }

  host::File& trace_;
  std::size_t chunk_size_;
  std::vector<char> carry_;
  bool mid_line_ = false;
  bool ended_ = false;
  bool failed_ = false;
  int error_ = 0;
};

bool is_large(const host::File& trace, std::size_t threshold) {
  const std::optional<std::uint64_t> size = trace.regular_file_size();
  return size && *size > threshold;
}

class ThreadedPass {
 public:
  ThreadedPass(host::File& trace, OutputStream& output, const SymbolTable& table, const CalibrationObserver& observer,
               const PassOptions& options)
      : output_(output),
        table_(table),
        observer_(observer),
        options_(options),
        anchor_(table, CALIBRATION_ANCHOR),
        chunk_size_(std::max(options.chunk_size, MINIMUM_CHUNK)),
        reader_(trace, chunk_size_),
        chunks_(2 * std::size_t{options.threads} + SPARE_CHUNKS),
        state_{PassState::Stage::COPYING, false, first_calibration_, true} {}

  RewriteOutcome run() {
    std::vector<std::thread> threads;
    threads.emplace_back([this] { read_chunks(); });
    for (unsigned i = 0; i < options_.threads; ++i) threads.emplace_back([this] { work(); });
    write_chunks();
    stop();
    for (std::thread& thread : threads) thread.join();
    RewriteOutcome outcome;
    outcome.calibration = state_.calibration;
    outcome.write_failed = output_.failed();
    outcome.read_failed = reader_.failed();
    outcome.read_error = reader_.error();
    outcome.sections = findings_;
    return outcome;
  }

 private:
  Chunk& slot(std::size_t sequence) { return chunks_[sequence % chunks_.size()]; }

  void stop() {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }

  void read_chunks() {
    for (std::size_t sequence = 0;; ++sequence) {
      Chunk& chunk = slot(sequence);
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || chunk.stage == Chunk::Stage::FREE; });
        if (stopping_) return;
      }
      const bool filled = reader_.fill(chunk);
      const std::lock_guard lock(mutex_);
      if (filled) {
        chunk.sequence = sequence;
        chunk.stage = Chunk::Stage::READ;
      } else {
        chunks_read_ = sequence;
      }
      changed_.notify_all();
      if (!filled) return;
    }
  }

  void work() {
    for (;;) {
      Chunk* chunk = nullptr;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
          return stopping_ || (chunks_read_ && next_to_take_ >= *chunks_read_) ||
                 (slot(next_to_take_).stage == Chunk::Stage::READ && slot(next_to_take_).sequence == next_to_take_);
        });
        if (stopping_ || (chunks_read_ && next_to_take_ >= *chunks_read_)) return;
        chunk = &slot(next_to_take_++);
        chunk->stage = Chunk::Stage::TAKEN;
      }
      rewrite_ahead(*chunk);
      const std::lock_guard lock(mutex_);
      chunk->stage = Chunk::Stage::DONE;
      changed_.notify_all();
    }
  }

  // Finds where the chunk no longer depends on the one before, then
  // rewrites it from there. A chunk that begins inside a line is left to the
  // writer.
  void rewrite_ahead(Chunk& chunk) {
    chunk.output.clear();
    // Rewritten frames are longer than read: room for that, set aside once.
    chunk.output.reserve(chunk_size_ + chunk_size_ / 2);
    chunk.records.clear();
    chunk.resolved.clear();
    chunk.speculated = !chunk.starts_mid_line;
    if (!chunk.speculated) return;
    const Agreement agreement = find_agreement(table_, anchor_, chunk.view(), first_calibration_, options_.look_ahead);
    chunk.converged = agreement.reached;
    chunk.start = agreement.at;
    rewrite_from(chunk, agreement);
  }

  void rewrite_from(Chunk& chunk, const Agreement& agreement) {
    ChunkSink sink(chunk.output);
    OutputStream output(sink, WORKER_BUFFER);
    TraceRewriter rewriter(table_, output, agreement.state, anchor_, agreement.line_feeds, options_.form);
    if (options_.sections_only) rewriter.find_sections_only();
    if (observer_) {
      rewriter.observe([&](const SectionCalibration& record) {
        chunk.records.push_back(record);
        chunk.resolved += record.resolved;
      });
    }
    rewriter.rewrite_block(chunk.view().substr(agreement.at), agreement.at_line_start);
    output.flush();
    chunk.end_state = rewriter.state();
    chunk.line_feeds = rewriter.line_feeds();
    chunk.calibrations = rewriter.calibrations();
    chunk.findings = rewriter.findings();
  }

  void write_chunks() {
    for (std::size_t sequence = 0;; ++sequence) {
      Chunk& chunk = slot(sequence);
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
          return (chunks_read_ && sequence >= *chunks_read_) ||
                 (chunk.stage == Chunk::Stage::DONE && chunk.sequence == sequence);
        });
        if (chunks_read_ && sequence >= *chunks_read_) return;
      }
      write_chunk(chunk);
      if (output_.failed()) return;
      const std::lock_guard lock(mutex_);
      chunk.stage = Chunk::Stage::FREE;
      changed_.notify_all();
    }
  }

  // Puts out one chunk in order: what the worker could not know is
  // rewritten here from the state in which the chunk really begins.
  void write_chunk(const Chunk& chunk) {
    const std::string_view text = chunk.view();
    const PassState free_text{PassState::Stage::COPYING, false, state_.calibration, true};
    const bool guess_holds = chunk.speculated && (chunk.converged || same_course(state_, free_text));
    if (!guess_holds) {
      rewrite_here(text, !chunk.starts_mid_line);
      return;
    }
    const std::uint64_t first_line_feeds = line_feeds_;
    if (chunk.start > 0) rewrite_here(text.substr(0, chunk.start), true);
    const Calibration known = state_.calibration;
    output_.write(std::string_view(chunk.output.data(), chunk.output.size()));
    std::string_view resolved = chunk.resolved;
    for (SectionCalibration record : chunk.records) {
      record.line_number += first_line_feeds;
      record.resolved = resolved.substr(0, record.resolved.size());
      resolved.remove_prefix(record.resolved.size());
      if (observer_) observer_(record);
    }
    state_ = chunk.end_state;
    // A chunk in which nothing calibrated carries on the calibration from
    // before it, which its worker could not know.
    if (chunk.calibrations == 0) state_.calibration = known;
    state_.base_known = true;
    findings_.add(chunk.findings, first_line_feeds);
    line_feeds_ = first_line_feeds + chunk.line_feeds;
  }

  void rewrite_here(std::string_view text, bool at_line_start) {
    TraceRewriter rewriter(table_, output_, state_, anchor_, line_feeds_, options_.form);
    rewriter.observe(observer_);
    if (options_.sections_only) rewriter.find_sections_only();
    rewriter.rewrite_block(text, at_line_start);
    state_ = rewriter.state();
    line_feeds_ = rewriter.line_feeds();
    findings_.add(rewriter.findings(), 0);
  }

  OutputStream& output_;
  const SymbolTable& table_;
  const CalibrationObserver& observer_;
  const PassOptions options_;
  const CalibrationAnchor anchor_;
  // The calibration before the first section's.
  const Calibration first_calibration_{};
  const std::size_t chunk_size_;
  ChunkReader reader_;
  std::vector<Chunk> chunks_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::optional<std::size_t> chunks_read_;  // how many chunks there are, once the reader knows
  std::size_t next_to_take_ = 0;

  // The writer's: the state in which the next chunk begins.
  PassState state_;
  std::uint64_t line_feeds_ = 0;
  SectionFindings findings_;
};

}  // namespace

std::optional<unsigned> chosen_threads(host::Host& host) {
  const std::optional<unsigned> chosen = threads_from_environment(host);
  if (!chosen) return std::nullopt;
  return std::min(*chosen, MAXIMUM_THREADS);
}

unsigned large_trace_threads(host::Host& host) {
  return chosen_threads(host).value_or(std::clamp(host.processor_count(), 1u, MAXIMUM_DEFAULT_THREADS));
}

unsigned pass_threads(const host::File& trace, unsigned large_trace, std::size_t threshold) {
  return is_large(trace, threshold) ? large_trace : 1;
}

unsigned pass_threads(host::Host& host, const host::File& trace, std::size_t threshold) {
  return is_large(trace, threshold) ? large_trace_threads(host) : 1;
}

RewriteOutcome rewrite_trace_in_chunks(std::unique_ptr<host::File> trace, OutputStream& output,
                                       const SymbolTable& table, const CalibrationObserver& observer,
                                       const PassOptions& options) {
  RewriteOutcome outcome = ThreadedPass(*trace, output, table, observer, options).run();
  host::close_file(trace);
  return outcome;
}

}  // namespace tool
