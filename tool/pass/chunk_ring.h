// The chunks of the threaded pass, and who may do what to which, under one
// lock: the reader fills chunks in order, the workers take the chunks read
// in order, the hand-over passes on from chunk to chunk the state in which
// each begins, and the writer puts the done chunks out in order and gives
// them back. Every wait ends when the pass stops. A chunk that cannot be
// made fails the pass from that chunk on: what comes before it is still
// written.
//
// The chunks' memory is a pool, and the chunk given back last is the next
// one filled, so that its memory is the one most likely still in the
// processor's caches: with the chunks taken in turn, 14 workers were a
// fifth slower than 4 on a frame-heavy trace, and now are as fast.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include "tool/pass/chunk.h"
#include "tool/pass/pass_state.h"
#include "tool/pass/trace_rewriter.h"

namespace tool {

class ChunkRing {
 public:
  // Room for up to `chunks` chunks; none is filled before open().
  explicit ChunkRing(std::size_t chunks) : chunks_(chunks) {}

  // Before open(): sets aside the memory of a chunk, for its text of
  // `chunk_size` bytes, `output_room` bytes of its output and the sections
  // calibrated in it.
  void prepare(std::size_t chunk, std::size_t chunk_size, std::size_t output_room, std::size_t sections);
  // Gives that memory back.
  void unprepare(std::size_t chunk);
  std::size_t size() const { return chunks_.size(); }

  // Lets the reader begin, with the first `chunks` chunks.
  void open(std::size_t chunks);

  // The reader's: a chunk to fill as the chunk `sequence`, once one is
  // free; null when the pass stops, or fails before it.
  Chunk* chunk_to_fill(std::size_t sequence);
  void filled(Chunk& chunk);
  // There are `chunks` chunks in all.
  void text_ended(std::size_t chunks);

  // The workers': the next chunk read, with its start when the hand-over
  // has come to it; null when no chunk is left to take.
  Chunk* take();
  // The chunk's survey and what follows its agreement, or its whole
  // rewrite, are there: the hand-over goes on as far as it can.
  void publish(Chunk& chunk);
  // Waits for the state in which the chunk begins; false when the pass
  // stops or fails before it.
  bool wait_for_start(Chunk& chunk);
  void done(Chunk& chunk);

  // The writer's: the chunk `sequence` once it is done; null when there is
  // none, or the pass stopped or failed at it.
  Chunk* next_done(std::size_t sequence);
  void release(Chunk& chunk);

  // Anyone's.
  void fail(std::size_t sequence, PassStop why);
  void stop();
  PassStop failure() const;
  // The state in which the first chunk not yet handed over begins: after
  // the last chunk, the state the pass ends in.
  PassState handed_over_state() const;

 private:
  // The chunk in hand as `sequence`, if any.
  Chunk* in_hand(std::size_t sequence) const;
  bool failed_by(std::size_t sequence) const { return failed_at_ <= sequence; }
  bool no_more(std::size_t sequence) const { return count_ && sequence >= *count_; }
  void hand_over();
  void wake_all();

  mutable std::mutex mutex_;
  std::condition_variable reader_waits_;
  std::condition_variable takers_wait_;
  std::condition_variable starts_wait_;
  std::condition_variable writer_waits_;
  std::vector<Chunk> chunks_;
  std::vector<Chunk*> free_;     // the last given back on top
  std::vector<Chunk*> in_hand_;  // by sequence, modulo its size; null where none
  bool open_ = false;
  bool stopping_ = false;
  std::optional<std::size_t> count_;  // how many chunks there are, once the reader knows
  std::size_t next_to_take_ = 0;
  std::size_t next_to_hand_over_ = 0;
  PassState handed_over_;  // the state in which chunk next_to_hand_over_ begins
  std::size_t failed_at_ = std::numeric_limits<std::size_t>::max();
  PassStop failure_ = PassStop::NONE;
};

}  // namespace tool
