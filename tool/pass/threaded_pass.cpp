#include "tool/pass/threaded_pass.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "host/output_sink.h"
#include "tool/pass/chunk.h"
#include "tool/pass/chunk_reader.h"
#include "tool/pass/chunk_ring.h"
#include "tool/pass/chunk_survey.h"
#include "tool/pass/chunk_writer.h"
#include "tool/pass/thread_budget.h"

namespace tool {

namespace {

constexpr std::string_view THREADS_VARIABLE = "TRACESYM_THREADS=";
// More workers than this gained nothing: the one writer is the limit.
constexpr unsigned MAXIMUM_DEFAULT_THREADS = 8;
// What TRACESYM_THREADS may ask for, since each thread holds its chunks.
constexpr unsigned MAXIMUM_THREADS = 64;
// A worker for every this many bytes of the trace at most: each of its
// chunks' memory is then used a few times over, where a worker more would
// cost the first touch of its pages (a trace of 12 MB of copied text took a
// third longer on 14 workers than on one).
constexpr std::uint64_t BYTES_PER_WORKER = std::uint64_t{2} << 20;
// Fewer workers than this do not pay for the reader and the writer beside
// them: the pass then runs on one thread.
constexpr unsigned MINIMUM_WORKERS = 2;
constexpr std::size_t WORKER_BUFFER = 64 * 1024;
// Chunks beyond one per worker: being read, waiting for a worker, and done
// and waiting for the writer. Two per worker were as fast on the
// frame-heavy trace and on one long line, 10 % faster on one section of
// short frames with 14 workers, and held twice the memory.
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

// The threads for a trace of this size: 1 up to the threshold, else as many
// as a large trace takes, but at most a worker for every BYTES_PER_WORKER.
unsigned threads_for(const host::File& trace, unsigned large_trace, std::size_t threshold) {
  const std::optional<std::uint64_t> size = trace.regular_file_size();
  if (!size || *size <= threshold) return 1;
  return static_cast<unsigned>(std::clamp<std::uint64_t>(*size / BYTES_PER_WORKER, 1, large_trace));
}

// A worker's output stream, kept from chunk to chunk, into the part that it
// rewrites: collected in memory for the writer.
class PartOutput {
 public:
  PartOutput() : stream_(sink_, WORKER_BUFFER) {}
  PartOutput(const PartOutput&) = delete;
  PartOutput& operator=(const PartOutput&) = delete;

  // The stream, writing into `bytes` from now on.
  OutputStream& into(std::vector<char>& bytes) {
    stream_.flush();
    sink_.bytes = &bytes;
    return stream_;
  }

 private:
  struct Sink final : host::OutputSink {
    bool write(std::span<const char> written) override {
      bytes->insert(bytes->end(), written.begin(), written.end());
      return true;
    }
    bool flush() override { return true; }
    std::vector<char>* bytes = nullptr;
  };

  Sink sink_;
  OutputStream stream_;
};

// The threads of the pass: a reader, the workers, and the caller as the
// writer.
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
        ring_(std::size_t{options.threads} + SPARE_CHUNKS) {}

  ~ThreadedPass() {
    let_go(0);
    ring_.stop();
    for (std::thread& thread : threads_) thread.join();
  }

  // Nothing when too few threads started: the trace is then still unread.
  std::optional<RewriteOutcome> run(ThreadBudget& budget) {
    ThreadLease lease(budget, options_.threads + 1, MINIMUM_WORKERS + 1);
    const std::size_t prepared = start_threads(lease);
    if (threads_.size() < MINIMUM_WORKERS + 1) return std::nullopt;
    ring_.open(prepared);
    ChunkWriter writer(output_, observer_);
    RewriteOutcome outcome;
    try {
      write_chunks(writer);
    } catch (const std::bad_alloc&) {
      outcome.stopped = PassStop::OUT_OF_MEMORY;
    }
    ring_.stop();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    if (outcome.stopped == PassStop::NONE) outcome.stopped = ring_.failure();
    if (outcome.stopped != PassStop::NONE) outcome.lines_written = writer.line_feeds();
    outcome.write_failed = output_.failed();
    outcome.read_failed = reader_.failed();
    outcome.read_error = reader_.error();
    outcome.sections = writer.findings();
    outcome.calibration = ring_.handed_over_state().calibration;
    return outcome;
  }

 private:
  // The reader first, which waits for the ring to open, then the workers,
  // each with the memory of its chunk set aside before it starts, so that
  // memory that runs short means fewer workers. A thread that does not
  // start, or memory that is not there, ends the starting: the system is at
  // its limit, and half of the workers are let go again, so that those kept
  // have room for what they take as they go (a section's calibration kept
  // for the writer, output longer than was set aside). Returns the chunks of
  // the ring made ready.
  std::size_t start_threads(ThreadLease& lease) {
    if (lease.threads() < MINIMUM_WORKERS + 1) return 0;
    threads_.reserve(lease.threads());
    std::size_t prepared = 0;
    if (!prepare(prepared, SPARE_CHUNKS) || !start([this] { read_chunks(); }, lease)) return 0;
    bool at_limit = false;
    while (threads_.size() < lease.threads() && !at_limit) {
      const unsigned worker = static_cast<unsigned>(threads_.size() - 1);
      at_limit = !prepare(prepared, 1) || !start([this, worker] { work(worker); }, lease);
    }
    const auto started = static_cast<unsigned>(threads_.size() - 1);
    const unsigned kept = at_limit ? started / 2 : started;
    let_go(kept);
    for (std::size_t i = 1 + kept; i < threads_.size(); ++i) threads_[i].join();
    threads_.resize(1 + kept);
    lease.keep(1 + kept);
    const std::size_t used = std::min(prepared, SPARE_CHUNKS + std::size_t{kept});
    for (std::size_t chunk = used; chunk < prepared; ++chunk) ring_.unprepare(chunk);
    return used;
  }

  // Lets the first `kept` workers begin; the others end before they do.
  void let_go(unsigned kept) {
    {
      const std::lock_guard lock(gate_mutex_);
      if (workers_kept_) return;
      workers_kept_ = kept;
    }
    gate_.notify_all();
  }

  bool is_kept(unsigned worker) {
    std::unique_lock lock(gate_mutex_);
    gate_.wait(lock, [&] { return workers_kept_.has_value(); });
    return worker < *workers_kept_;
  }

  // A chunk's memory is set aside whole, so that a worker seldom needs more
  // as it goes; pages are taken only where they are written.
  bool prepare(std::size_t& prepared, std::size_t count) {
    try {
      for (const std::size_t end = prepared + count; prepared < end; ++prepared) {
        // Rewritten frames are longer than read, short ones more than twice
        // as long; a frame-heavy trace has a section every few hundred bytes.
        ring_.prepare(prepared, chunk_size_, chunk_size_ * 5 / 2, chunk_size_ / 256);
      }
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  bool start(std::function<void()> work, const ThreadLease& lease) {
    std::optional<std::thread> thread = lease.budget().start(std::move(work));
    if (!thread) return false;
    threads_.push_back(std::move(*thread));
    return true;
  }

  void read_chunks() {
    std::size_t sequence = 0;
    try {
      for (;; ++sequence) {
        Chunk* chunk = ring_.chunk_to_fill(sequence);
        if (chunk == nullptr) return;
        if (!reader_.fill(*chunk)) break;
        ring_.filled(*chunk);
      }
    } catch (const std::bad_alloc&) {
      ring_.fail(sequence, PassStop::OUT_OF_MEMORY);
      return;
    } catch (...) {
      ring_.fail(sequence, PassStop::THREAD_FAILED);
      return;
    }
    ring_.text_ended(sequence);
  }

  void work(unsigned worker) {
    if (!is_kept(worker)) return;
    std::unique_ptr<PartOutput> output;  // made at the worker's first chunk
    while (Chunk* chunk = ring_.take()) {
      try {
        if (options_.before_chunk) options_.before_chunk(chunk->sequence);
        if (!output) output = std::make_unique<PartOutput>();
        if (!rewrite(*chunk, *output)) return;
      } catch (const std::bad_alloc&) {
        ring_.fail(chunk->sequence, PassStop::OUT_OF_MEMORY);
        return;
      } catch (...) {
        ring_.fail(chunk->sequence, PassStop::THREAD_FAILED);
        return;
      }
      ring_.done(*chunk);
    }
  }

  // A chunk whose start is known is rewritten whole. Another is surveyed,
  // what follows an agreement is rewritten, and the rest once the start is
  // known. False when the pass stopped first.
  bool rewrite(Chunk& chunk, PartOutput& output) {
    chunk.rewritten.clear();
    chunk.before_agreement.clear();
    chunk.survey.reset();
    const std::string_view text = chunk.view();
    if (chunk.start_known) {
      rewrite_part(chunk.rewritten, text, chunk.start, 0, output);
      ring_.publish(chunk);
      return true;
    }
    chunk.survey = survey_chunk(table_, anchor_, text, options_.look_ahead);
    const ChunkSurvey& survey = *chunk.survey;
    if (survey.agreed_at) {
      rewrite_part(chunk.rewritten, text.substr(*survey.agreed_at), survey.agreed_state, survey.line_feeds_before,
                   output);
    }
    ring_.publish(chunk);
    if (!ring_.wait_for_start(chunk)) return false;
    if (!survey.agreed_at) {
      rewrite_part(chunk.rewritten, text, chunk.start, 0, output);
    } else {
      rewrite_part(chunk.before_agreement, text.substr(0, *survey.agreed_at), chunk.start, 0, output);
    }
    return true;
  }

  // The text begins at a line start or, inside a long line, at a piece's
  // start, which cuts what follows as a line start does.
  void rewrite_part(RewrittenPart& part, std::string_view text, const PassState& start, std::uint64_t line_feeds,
                    PartOutput& part_output) const {
    OutputStream& output = part_output.into(part.output);
    const std::uint64_t part_start = output.position();
    TraceRewriter rewriter(table_, output, start, anchor_, line_feeds, options_.form);
    if (options_.sections_only) rewriter.find_sections_only();
    if (observer_) {
      rewriter.observe([&part, part_start](const SectionCalibration& record) {
        SectionCalibration& kept = part.sections.emplace_back(record);
        kept.output_offset -= part_start;
        part.resolved += record.resolved;
      });
    }
    rewriter.rewrite_block(text);
    output.flush();
    part.end_state = rewriter.state();
    part.line_feeds = rewriter.line_feeds();
    part.calibrations = rewriter.calibrations();
    part.findings = rewriter.findings();
  }

  void write_chunks(ChunkWriter& writer) {
    for (std::size_t sequence = 0;; ++sequence) {
      Chunk* chunk = ring_.next_done(sequence);
      if (chunk == nullptr) return;
      writer.write(*chunk);
      if (output_.failed()) return;
      ring_.release(*chunk);
    }
  }

  OutputStream& output_;
  const SymbolTable& table_;
  const CalibrationObserver& observer_;
  const PassOptions& options_;
  const CalibrationAnchor anchor_;
  const std::size_t chunk_size_;
  ChunkReader reader_;
  ChunkRing ring_;
  std::vector<std::thread> threads_;  // the reader first
  std::mutex gate_mutex_;
  std::condition_variable gate_;
  std::optional<unsigned> workers_kept_;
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
  return threads_for(trace, large_trace, threshold);
}

unsigned pass_threads(host::Host& host, const host::File& trace, std::size_t threshold) {
  return threads_for(trace, large_trace_threads(host), threshold);
}

RewriteOutcome rewrite_trace_in_chunks(std::unique_ptr<host::File> trace, OutputStream& output,
                                       const SymbolTable& table, const CalibrationObserver& observer,
                                       const PassOptions& options) {
  ThreadBudget own_budget(options.threads + 1);
  ThreadBudget& budget = options.budget != nullptr ? *options.budget : own_budget;
  std::optional<RewriteOutcome> outcome;
  try {
    outcome = ThreadedPass(*trace, output, table, observer, options).run(budget);
  } catch (const std::bad_alloc&) {
    // Too little memory to set the threads up: nothing was read yet.
  }
  if (!outcome) return rewrite_trace_on_one_thread(std::move(trace), output, table, observer, options);
  host::close_file(trace);
  return *outcome;
}

}  // namespace tool
