#include "host/text_reader.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {
constexpr char CTRL_Z = 0x1A;
}

TextReader::TextReader(std::unique_ptr<File> file, std::size_t buffer_size)
    : file_(std::move(file)), buffer_(std::max<std::size_t>(buffer_size, 2)) {
  source_done_ = file_ == nullptr;
}

std::optional<std::string_view> TextReader::read_piece(std::size_t max_length) {
  // One byte beyond the piece tells whether a CR at its end is part of CR LF.
  fill(max_length + 1);
  if (begin_ == end_) return std::nullopt;
  char* const start = buffer_.data() + begin_;
  const std::size_t available = end_ - begin_;
  // A lone CR is an ordinary character, so only the first LF within reach
  // and the byte before it matter.
  const void* line_feed = std::memchr(start, '\n', std::min(available, max_length + 1));
  std::size_t length = std::min(available, max_length);
  std::size_t consumed = length;
  if (line_feed != nullptr) {
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(line_feed) - start);
    if (at > 0 && start[at - 1] == '\r') {
      // CR LF reads as LF: the LF takes the CR's place and its own is passed over.
      start[at - 1] = '\n';
      length = at;
      consumed = at + 1;
    } else if (at < max_length) {
      length = consumed = at + 1;
    }
  }
  begin_ += consumed;
  return std::string_view(start, length);
}

std::string_view TextReader::buffered_lines() {
  fill(buffer_.size() / 2);
  const std::string_view buffered(buffer_.data() + begin_, end_ - begin_);
  const std::size_t last_line_feed = buffered.rfind('\n');
  return last_line_feed == std::string_view::npos ? std::string_view() : buffered.substr(0, last_line_feed + 1);
}

void TextReader::fill(std::size_t wanted) {
  if (end_ - begin_ >= wanted || source_done_) return;
  if (buffer_.size() - begin_ < wanted) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    buffer_.grow(wanted, end_);
  }
  while (end_ - begin_ < wanted && !source_done_) read_more();
}

void TextReader::read_more() {
  const std::optional<std::size_t> count = file_->read(std::span<char>(buffer_.data() + end_, buffer_.size() - end_));
  if (!count) {
    failed_ = true;
    error_ = file_->last_error();
    source_done_ = true;
    return;
  }
  if (*count == 0) {
    source_done_ = true;
    return;
  }
  const char* ctrl_z = static_cast<const char*>(std::memchr(buffer_.data() + end_, CTRL_Z, *count));
  if (ctrl_z != nullptr) {
    end_ = static_cast<std::size_t>(ctrl_z - buffer_.data());
    source_done_ = true;
    return;
  }
  end_ += *count;
}

int TextReader::close() {
  source_done_ = true;
  begin_ = end_ = 0;
  return close_file(file_);
}

}  // namespace host
