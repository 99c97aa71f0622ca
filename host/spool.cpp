/*
 * Drains a source block by block into a temporary file, then hands back either that file, rewound,
 * or the kind of failure with its error number.
 */
#include "host/spool.h"

#include "host/byte_buffer.h"

namespace host {

namespace {

constexpr std::size_t BLOCK_SIZE = 256 * 1024;

// Copies the source to the end; the failure, if any.
Spool::Failure copy(File& source, File& copy, int& error) {
  ByteBuffer block(BLOCK_SIZE);
  for (;;) {
    const std::optional<std::size_t> count = source.read(std::span<char>(block.data(), block.size()));
    if (!count) {
      error = source.last_error();
      return Spool::Failure::READ;
    }
    if (*count == 0) break;
    if (!copy.write(std::span<const char>(block.data(), *count))) {
      error = copy.last_error();
      return Spool::Failure::WRITE;
    }
  }
  // A failed rewind counts as a write failure, since it is the copy and not the source that cannot
  // be used.
  if (copy.rewind()) return Spool::Failure::NONE;
  error = copy.last_error();
  return Spool::Failure::WRITE;
}

}  // namespace

Spool spool_to_temporary_file(Host& host, File& source) {
  TemporaryFile made = host.make_temporary_file();
  Spool spool{std::move(made.file), Spool::Failure::NONE, made.error, std::move(made.directory)};
  if (spool.file == nullptr) {
    spool.failure = Spool::Failure::MAKE;
    return spool;
  }
  spool.failure = copy(source, *spool.file, spool.error);
  // The error number was already taken from the file, so closing the partial copy does not lose
  // it.
  if (spool.failure != Spool::Failure::NONE) close_file(spool.file);
  return spool;
}

}  // namespace host
