/*
 * Delivers text from one buffer, where the bytes from begin_ up to end_ are read but not yet
 * delivered. Both ways of reading call fill() first, which may move those bytes and so ends the
 * life of earlier views. Once source_done_ is set the file is not read again, but what is buffered
 * is still delivered.
 */
#include "host/text_reader.h"

#include <algorithm>
#include <cstring>

#include "host/text_cut.h"

namespace host {

// A null file reads as empty text. With a buffer of one byte, buffered_lines() would ask for 1 / 2
// = 0 bytes and never read.
TextReader::TextReader(std::unique_ptr<File> file, std::size_t buffer_size)
    : file_(std::move(file)), buffer_(std::max<std::size_t>(buffer_size, 2)) {
  source_done_ = file_ == nullptr;
}

std::optional<std::string_view> TextReader::read_piece(std::size_t max_length) {
  fill(max_length + 1);
  if (begin_ == end_) return std::nullopt;
  char* const start = buffer_.data() + begin_;
  const PieceCut cut = cut_piece(std::string_view(start, end_ - begin_), max_length);
  begin_ += cut.spanned;
  if (!cut.line_end) return std::string_view(start, cut.length);
  // The piece ends with LF; of CR LF the LF takes the CR's place.
  start[cut.length] = '\n';
  // For "ab\r\n" the cut has length 2 and spans 4: the LF overwrites the CR at index 2, and the
  // view is "ab\n".
  return std::string_view(start, cut.length + 1);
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
  // Room must be left after end_, as a read into no space would return 0 and pass for the end of
  // the file.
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
  const std::size_t text = text_length(std::string_view(buffer_.data() + end_, *count));
  end_ += text;
  // Fewer text bytes than were read means a Ctrl-Z was found; it and the bytes after it are
  // dropped.
  source_done_ = text < *count;
}

int TextReader::close() {
  source_done_ = true;
  begin_ = end_ = 0;
  return close_file(file_);
}

}  // namespace host
