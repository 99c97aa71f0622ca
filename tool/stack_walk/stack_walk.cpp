#include "tool/stack_walk/stack_walk.h"

namespace tool {

namespace {

// The two instructions by which a caller removes the arguments after a far
// call: add to the stack pointer an immediate word, or an immediate byte.
constexpr std::uint8_t ADD_SP_IMMEDIATE_WORD = 0x81;
constexpr std::uint8_t ADD_SP_IMMEDIATE_BYTE = 0x83;
constexpr std::uint8_t STACK_POINTER_OPERAND = 0xC4;

std::uint16_t argument_byte_count(MemoryImage& memory, FarAddress return_site) {
  const std::uint8_t opcode = memory.read_byte(return_site);
  const std::uint8_t operand = memory.read_byte(advance(return_site, 1));
  if (operand != STACK_POINTER_OPERAND) {
    return 0;
  }
  if (opcode == ADD_SP_IMMEDIATE_WORD) {
    return memory.read_word(advance(return_site, 2));
  }
  if (opcode == ADD_SP_IMMEDIATE_BYTE) {
    return memory.read_byte(advance(return_site, 2));
  }
  return 0;
}

}  // namespace

std::uint8_t MemoryImage::read_byte(FarAddress address) {
  // Unsigned wrap-around makes an address below the base a huge index.
  const std::uint32_t index = linear_address(address) - base_;
  if (index >= image_.size()) {
    read_outside_ = true;
    return 0;
  }
  return image_[index];
}

std::uint16_t MemoryImage::read_word(FarAddress address) {
  const std::uint16_t low = read_byte(address);
  const std::uint16_t high = read_byte(advance(address, 1));
  return static_cast<std::uint16_t>(low | (high << 8));
}

int next_frame(MemoryImage& memory, FarAddress frame, FarAddress& caller, std::uint16_t& link,
               std::uint16_t& current_offset) {
  link = memory.read_word(frame);
  if (link == 0) {
    return 0;
  }
  current_offset = frame.offset;
  caller = {frame.segment, link};
  return 0;
}

void frame_info(MemoryImage& memory, FarAddress frame, FarAddress& return_address, std::uint16_t& argument_bytes,
                FarAddress& argument_address) {
  return_address.offset = memory.read_word(advance(frame, 2));
  return_address.segment = memory.read_word(advance(frame, 4));
  argument_bytes = argument_byte_count(memory, return_address);
  argument_address = advance(frame, 6);
}

}  // namespace tool
