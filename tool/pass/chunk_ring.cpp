/*
 * Moves chunks between the reader, the workers and the writer by sequence number, with a condition
 * variable for each kind of wait. A chunk leaves the free pool for the slot of its sequence, is
 * filled, taken, published, done and released to the pool. Apart from that, the starting state
 * travels in sequence order: each published chunk turns the state it begins in into that of the
 * next. A stop, or a failure at or before the chunk waited for, ends a wait.
 */
#include "tool/pass/chunk_ring.h"

#include <algorithm>
#include <cassert>

namespace tool {

void ChunkRing::prepare(std::size_t chunk, std::size_t chunk_size, std::size_t output_room, std::size_t sections) {
  Chunk& prepared = chunks_.at(chunk);
  // The text is left uninitialised; only the first size bytes of a filled chunk mean anything.
  prepared.text = std::make_unique_for_overwrite<char[]>(chunk_size);
  prepared.rewritten.output.reserve(output_room);
  prepared.rewritten.sections.reserve(sections);
  prepared.rewritten.resolved.reserve(sections * SHORT_RESOLVED_TEXT);
}

void ChunkRing::unprepare(std::size_t chunk) { chunks_.at(chunk) = Chunk{}; }

// Notifying after the lock is released spares the woken thread a wait for
// it; a waiter that wakes for nothing waits again.
void ChunkRing::open(std::size_t chunks) {
  {
    const std::lock_guard lock(mutex_);
    assert(chunks > 0 && chunks <= chunks_.size());
    // Pushed in reverse, so that chunk 0 lies on top and is filled first.
    for (std::size_t i = chunks; i > 0; --i) free_.push_back(&chunks_[i - 1]);
    in_hand_.assign(chunks, nullptr);
    open_ = true;
  }
  reader_waits_.notify_all();
}

Chunk* ChunkRing::in_hand(std::size_t sequence) const {
  Chunk* chunk = in_hand_.empty() ? nullptr : in_hand_[sequence % in_hand_.size()];
  // Sequences share slots: with 4 slots, 2 and 6 both use slot 2, so the stored sequence decides.
  return chunk != nullptr && chunk->sequence == sequence ? chunk : nullptr;
}

Chunk* ChunkRing::chunk_to_fill(std::size_t sequence) {
  std::unique_lock lock(mutex_);
  // Testing open_ first keeps the modulo from dividing by zero while in_hand_ is still empty. The
  // slot must be free too, or an older chunk still in hand would be lost.
  reader_waits_.wait(lock, [&] {
    return stopping_ || failed_by(sequence) ||
           (open_ && !free_.empty() && in_hand_[sequence % in_hand_.size()] == nullptr);
  });
  if (stopping_ || failed_by(sequence)) return nullptr;
  Chunk* chunk = free_.back();
  free_.pop_back();
  chunk->sequence = sequence;
  chunk->stage = Chunk::Stage::FREE;
  chunk->published = false;
  chunk->start_known = false;
  in_hand_[sequence % in_hand_.size()] = chunk;
  return chunk;
}

void ChunkRing::filled(Chunk& chunk) {
  {
    const std::lock_guard lock(mutex_);
    chunk.stage = Chunk::Stage::READ;
  }
  takers_wait_.notify_one();
}

void ChunkRing::text_ended(std::size_t chunks) {
  {
    const std::lock_guard lock(mutex_);
    count_ = chunks;
  }
  // Every waiting worker has to wake, as each may be waiting for a chunk that will not come.
  takers_wait_.notify_all();
  writer_waits_.notify_all();
}

Chunk* ChunkRing::take() {
  std::unique_lock lock(mutex_);
  const auto readable = [&] {
    const Chunk* next = in_hand(next_to_take_);
    return next != nullptr && next->stage == Chunk::Stage::READ;
  };
  takers_wait_.wait(lock,
                    [&] { return stopping_ || failed_by(next_to_take_) || no_more(next_to_take_) || readable(); });
  if (stopping_ || failed_by(next_to_take_) || no_more(next_to_take_)) return nullptr;
  Chunk& chunk = *in_hand(next_to_take_);
  chunk.stage = Chunk::Stage::TAKEN;
  // All chunks before this one are handed over, so its start is known already; otherwise the
  // worker gets it through wait_for_start().
  if (next_to_hand_over_ == next_to_take_) {
    chunk.start = handed_over_;
    chunk.start_known = true;
  }
  ++next_to_take_;
  return &chunk;
}

void ChunkRing::publish(Chunk& chunk) {
  {
    const std::lock_guard lock(mutex_);
    chunk.published = true;
    hand_over();
  }
  starts_wait_.notify_all();
}

// Under the lock. A chunk's start, once known, is its worker's to read, and
// is not written again.
void ChunkRing::hand_over() {
  // One call may pass several chunks: if 3 and 4 were published early, publishing 2 hands over all
  // three. It halts at a failed chunk.
  for (Chunk* chunk = in_hand(next_to_hand_over_);
       chunk != nullptr && chunk->published && !failed_by(next_to_hand_over_); chunk = in_hand(next_to_hand_over_)) {
    if (!chunk->start_known) {
      chunk->start = handed_over_;
      chunk->start_known = true;
    }
    handed_over_ = chunk->end_state(handed_over_);
    ++next_to_hand_over_;
  }
}

// Unless take() gave the start, the worker must publish the chunk before it waits here: the
// hand-over sets a start only on a published chunk.
bool ChunkRing::wait_for_start(Chunk& chunk) {
  std::unique_lock lock(mutex_);
  starts_wait_.wait(lock, [&] { return stopping_ || failed_by(chunk.sequence) || chunk.start_known; });
  return !stopping_ && !failed_by(chunk.sequence);
}

void ChunkRing::done(Chunk& chunk) {
  {
    const std::lock_guard lock(mutex_);
    chunk.stage = Chunk::Stage::DONE;
  }
  writer_waits_.notify_one();
}

Chunk* ChunkRing::next_done(std::size_t sequence) {
  std::unique_lock lock(mutex_);
  const auto done = [&] {
    const Chunk* chunk = in_hand(sequence);
    return chunk != nullptr && chunk->stage == Chunk::Stage::DONE;
  };
  writer_waits_.wait(lock, [&] { return stopping_ || failed_by(sequence) || no_more(sequence) || done(); });
  // The wait also ends when there are no more chunks, so done() is asked again.
  if (stopping_ || failed_by(sequence) || !done()) return nullptr;
  return in_hand(sequence);
}

void ChunkRing::release(Chunk& chunk) {
  {
    const std::lock_guard lock(mutex_);
    // Emptying the slot lets the reader use it for the sequence one ring size later.
    in_hand_[chunk.sequence % in_hand_.size()] = nullptr;
    chunk.stage = Chunk::Stage::FREE;
    free_.push_back(&chunk);
  }
  reader_waits_.notify_one();
}

void ChunkRing::fail(std::size_t sequence, PassStop why) {
  {
    const std::lock_guard lock(mutex_);
    // The earliest failure wins: after a failure at 7, one at 5 replaces it and its reason, while
    // one at 9 changes nothing.
    if (sequence < failed_at_) {
      failed_at_ = sequence;
      failure_ = why;
    }
  }
  wake_all();
}

void ChunkRing::stop() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock, so that a thread cannot miss it between testing its condition and going
    // to sleep.
    stopping_ = true;
  }
  wake_all();
}

void ChunkRing::wake_all() {
  reader_waits_.notify_all();
  takers_wait_.notify_all();
  starts_wait_.notify_all();
  writer_waits_.notify_all();
}

PassState ChunkRing::handed_over_state() const {
  const std::lock_guard lock(mutex_);
  return handed_over_;
}

PassStop ChunkRing::failure() const {
  const std::lock_guard lock(mutex_);
  return failure_;
}

}  // namespace tool
