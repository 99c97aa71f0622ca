// Writes the synthetic benchmark inputs to files:
//   tracesym_make_inputs map PUBLICS FILE [--seed N]
//   tracesym_make_inputs plain|frames|section|line SIZE FILE [--lf] [--publics N] [--seed N]
// SIZE is a byte count, or a number followed by K or M (1024 or 1024*1024).
// plain: no call-stack section; frames: many short ones; section: one
// section of short frames to the end; line: one line of free text. The
// traces with frames refer to the map of the same number of publics (6000
// unless --publics says otherwise) made with the default seed; a map made
// with another seed stands for another build of the server.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/synthetic_inputs.h"

namespace {

constexpr std::string_view USAGE =
    "usage: tracesym_make_inputs map PUBLICS FILE [--seed N]\n"
    "       tracesym_make_inputs plain|frames|section|line SIZE FILE [--lf] [--publics N] [--seed N]\n";
constexpr std::size_t DEFAULT_PUBLICS = 6000;

struct Request {
  std::string kind;
  std::size_t amount = 0;
  std::string path;
  bool lf = false;
  std::size_t publics = DEFAULT_PUBLICS;
  std::optional<std::uint32_t> seed;
};

std::optional<bench::TraceKind> trace_kind(std::string_view kind) {
  if (kind == "plain") return bench::TraceKind::PLAIN;
  if (kind == "frames") return bench::TraceKind::FRAME_HEAVY;
  if (kind == "section") return bench::TraceKind::ONE_SECTION;
  if (kind == "line") return bench::TraceKind::ONE_LINE;
  return std::nullopt;
}

std::optional<std::size_t> parse_size(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t unit = 1;
  if (text.back() == 'K' || text.back() == 'M') {
    unit = text.back() == 'K' ? 1024 : 1024 * 1024;
    text.remove_suffix(1);
  }
  std::size_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return text.empty() ? std::nullopt : std::optional<std::size_t>(value * unit);
}

bool parse_option(Request& request, std::string_view option, std::optional<std::string_view> value) {
  if (option == "--lf") {
    request.lf = true;
    return true;
  }
  const std::optional<std::size_t> number = value ? parse_size(*value) : std::nullopt;
  if (!number) return false;
  if (option == "--publics") request.publics = *number;
  if (option == "--seed") request.seed = static_cast<std::uint32_t>(*number);
  return option == "--publics" || option == "--seed";
}

std::optional<Request> parse_request(std::span<char*> arguments) {
  if (arguments.size() < 3) return std::nullopt;
  Request request;
  request.kind = arguments[0];
  const std::optional<std::size_t> amount = parse_size(arguments[1]);
  if (!amount) return std::nullopt;
  request.amount = *amount;
  request.path = arguments[2];
  for (std::size_t i = 3; i < arguments.size(); ++i) {
    const std::string_view option = arguments[i];
    const bool takes_value = option != "--lf";
    if (takes_value && i + 1 >= arguments.size()) return std::nullopt;
    if (!parse_option(request, option, takes_value ? std::optional<std::string_view>(arguments[++i]) : std::nullopt)) {
      return std::nullopt;
    }
  }
  if (request.kind != "map" && !trace_kind(request.kind)) return std::nullopt;
  return request;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool write_request(const Request& request, std::FILE* file) {
  bool written = true;
  const auto sink = [&](std::string_view chunk) {
    written = written && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
  };
  if (request.kind == "map") {
    sink(bench::map_text(bench::make_map(request.amount, request.seed.value_or(bench::DEFAULT_MAP_SEED))));
    return written;
  }
  const bench::SyntheticMap map = bench::make_map(request.publics);
  bench::write_trace(map, *trace_kind(request.kind), request.amount,
                     request.lf ? bench::LineEnd::LF : bench::LineEnd::CR_LF, sink,
                     request.seed.value_or(bench::DEFAULT_TRACE_SEED));
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Request> request = parse_request(std::span<char*>(argv + 1, static_cast<std::size_t>(argc - 1)));
  if (!request) {
    std::fputs(USAGE.data(), stderr);
    return 2;
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(request->path.c_str(), "wb"));
  if (file == nullptr) {
    std::fprintf(stderr, "cannot create %s\n", request->path.c_str());
    return 1;
  }
  const bool written = write_request(*request, file.get());
  if (!written || std::fclose(file.release()) != 0) {
    std::fprintf(stderr, "cannot write %s\n", request->path.c_str());
    return 1;
  }
  return 0;
}
