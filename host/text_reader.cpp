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
  char* const data = buffer_.data();
  const std::size_t limit = std::min(end_, begin_ + max_length);
  std::size_t scan = begin_;
  while (scan < limit) {
    const char* stop = static_cast<const char*>(std::memchr(data + scan, '\n', limit - scan));
    const char* cr = static_cast<const char*>(std::memchr(data + scan, '\r', (stop ? stop : data + limit) - (data + scan)));
    if (cr == nullptr) {
      if (stop == nullptr) break;
      const std::size_t start = begin_;
      begin_ = static_cast<std::size_t>(stop - data) + 1;
      return std::string_view(data + start, begin_ - start);
    }
    const std::size_t cr_at = static_cast<std::size_t>(cr - data);
    if (cr_at + 1 < end_ && data[cr_at + 1] == '\n') {
      // Drop the CR by moving what precedes it one place on; the piece then
      // ends with the LF that followed it.
      std::memmove(data + begin_ + 1, data + begin_, cr_at - begin_);
      const std::size_t start = ++begin_;
      begin_ = cr_at + 2;
      return std::string_view(data + start, begin_ - start);
    }
    scan = cr_at + 1;  // a lone CR is an ordinary character
  }
  if (limit == begin_) return std::nullopt;
  const std::size_t start = begin_;
  begin_ = limit;
  return std::string_view(data + start, limit - start);
}

void TextReader::fill(std::size_t wanted) {
  if (end_ - begin_ >= wanted || source_done_) return;
  if (buffer_.size() - begin_ < wanted) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    if (buffer_.size() < wanted) buffer_.resize(wanted);
  }
  while (end_ - begin_ < wanted && !source_done_) read_more();
}

void TextReader::read_more() {
  const std::optional<std::size_t> count = file_->read(std::span<char>(buffer_.data() + end_, buffer_.size() - end_));
  if (!count) {
    failed_ = true;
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
