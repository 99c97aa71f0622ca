// Stack-walk primitives for 16-bit far-call programs: step from a frame to its
// caller's frame, and read a frame's return address, the number of argument
// bytes its caller removes and the place of its first argument.
//
// A frame F, at the stack segment and the frame pointer, holds:
//   F + 0  the caller's frame pointer (an offset in the same segment; 0 in the
//          outermost frame)
//   F + 2  the return offset
//   F + 4  the return segment
//   F + 6  the first argument
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tool {

struct FarAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  friend bool operator==(const FarAddress&, const FarAddress&) = default;
};

// The address `distance` bytes further on in the same segment: the offset
// wraps as 16-bit arithmetic does (0x1000:0xFFFC + 6 is 0x1000:0x0002).
constexpr FarAddress advance(FarAddress address, std::uint16_t distance) {
  return {address.segment, static_cast<std::uint16_t>(address.offset + distance)};
}

// Real-mode linear address, segment * 16 + offset, without wrapping at 1 MiB
// (0xFFFF:0xFFFF is 0x10FFEF).
constexpr std::uint32_t linear_address(FarAddress address) {
  return (std::uint32_t{address.segment} << 4) + address.offset;
}

// Read-only view of a copy of the examined program's memory. The image's first
// byte lies at the far address `base`; any far address whose linear address
// falls inside the image reads from it, so 0x1001:0x0000 and 0x1000:0x0010 read
// the same byte. A read outside the image touches nothing past it: it gives 0
// and sets a flag that stays set until cleared, so that a caller can tell a
// walk that left the image from a chain that really holds zeros.
class MemoryImage {
 public:
  MemoryImage(std::span<const std::uint8_t> image, FarAddress base) : image_(image), base_(linear_address(base)) {}

  std::uint8_t read_byte(FarAddress address);
  // Low byte first; the high byte is at the next offset of the same segment.
  // When either byte is outside the image, that byte reads as 0 and the read
  // counts as outside.
  std::uint16_t read_word(FarAddress address);

  bool read_outside() const { return read_outside_; }
  void clear_read_outside() { read_outside_ = false; }

 private:
  std::span<const std::uint8_t> image_;
  std::uint32_t base_;
  bool read_outside_ = false;
};

// Reads the link, the caller's frame pointer, at `frame` and stores it. When the
// link is 0, `frame` is the outermost frame and `caller` and `current_offset`
// keep their values; otherwise `current_offset` becomes the offset of `frame`
// and `caller` the link in the segment of `frame`. Returns 0 in every case: the
// end of the chain shows in the link.
int next_frame(MemoryImage& memory, FarAddress frame, FarAddress& caller, std::uint16_t& link,
               std::uint16_t& current_offset);

// Stores the return address of `frame` (offset at + 2, segment at + 4), the
// number of argument bytes that the instruction at the return address removes
// from the stack (0 when it is not an add to the stack pointer), and the
// address of the first argument, `frame` + 6, whatever the count.
void frame_info(MemoryImage& memory, FarAddress frame, FarAddress& return_address, std::uint16_t& argument_bytes,
                FarAddress& argument_address);

}  // namespace tool
