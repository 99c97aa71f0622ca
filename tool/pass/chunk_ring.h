// The chunks of the threaded pass in a ring of slots, and who may do what
// to which, under one lock: the reader fills the free slots in order, the
// workers take the chunks read in order, the hand-over passes on from chunk
// to chunk the state in which each begins, and the writer puts the done
// chunks out in order and frees their slots. Every wait ends when the pass
// stops. A chunk that cannot be made fails the pass from that chunk on:
// what comes before it is still written.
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
  // Room for up to `slots` chunks; none is filled before open().
  explicit ChunkRing(std::size_t slots) : slots_(slots), used_(slots) {}

  // Before open(): sets aside the memory of a slot, for a chunk's text of
  // `chunk_size` bytes, `output_room` bytes of its output and the sections
  // calibrated in it.
  void prepare(std::size_t slot, std::size_t chunk_size, std::size_t output_room, std::size_t sections);
  // Gives that memory back.
  void unprepare(std::size_t slot);
  std::size_t slots() const { return slots_.size(); }

  // Lets the reader begin, with the first `slots` slots of the ring.
  void open(std::size_t slots);

  // The reader's: the slot of the chunk `sequence` once it is free; null
  // when the pass stops, or fails before it.
  Chunk* slot_to_fill(std::size_t sequence);
  void filled(Chunk& chunk, std::size_t sequence);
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
  Chunk& slot(std::size_t sequence) { return slots_[sequence % used_]; }
  bool failed_by(std::size_t sequence) const { return failed_at_ <= sequence; }
  bool no_more(std::size_t sequence) const { return chunks_ && sequence >= *chunks_; }
  void hand_over();
  void wake_all();

  mutable std::mutex mutex_;
  std::condition_variable reader_waits_;
  std::condition_variable takers_wait_;
  std::condition_variable starts_wait_;
  std::condition_variable writer_waits_;
  std::vector<Chunk> slots_;
  std::size_t used_;
  bool open_ = false;
  bool stopping_ = false;
  std::optional<std::size_t> chunks_;  // how many there are, once the reader knows
  std::size_t next_to_take_ = 0;
  std::size_t next_to_hand_over_ = 0;
  PassState handed_over_;  // the state in which chunk next_to_hand_over_ begins
  std::size_t failed_at_ = std::numeric_limits<std::size_t>::max();
  PassStop failure_ = PassStop::NONE;
};

}  // namespace tool
