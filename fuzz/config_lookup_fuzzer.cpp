// Lookup and expansion over a fake host whose environment and configuration
// files come from the fuzzer's input:
//
//   text to expand LF
//   name to look up LF
//   environment string LF ...
//   @@dos path of a file LF
//   its bytes ...
//   @@/dos path of a directory LF ...
//
// Checks, beyond the sanitizers:
// - an expansion writes nothing past `maximum`; its text, when it delivers
//   one, is terminated and shorter than `maximum`; when it fails it leaves
//   the output untouched with length 0;
// - every status is success or one of the service's errors, with secondary 0;
// - after every call no configuration file is open and neither flag of the
//   configuration-file source is set;
// - a first-match lookup that finds nothing leaves its result all zero, and
//   an all-matches list gives back every node it took;
// - an observed lookup gives the plain lookup's result, status and open
//   attempts, and reports its answer (with an origin) and its failure.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_expand.h"
#include "config/config_lookup.h"
#include "config/config_origin.h"
#include "config/config_status.h"
#include "config/config_text.h"
#include "config/lookup_state.h"
#include "tests/support/fake_host.h"

namespace {

using config::ConfigEntry;
using config::ConfigStatus;
using testing_support::FakeHost;

constexpr std::string_view SECTION_MARK = "\n@@";
constexpr char UNTOUCHED = '\x5a';
constexpr std::ptrdiff_t MAX_PERCENT_SIGNS = 48;
constexpr std::ptrdiff_t MAX_ITEM_SEPARATORS = 32;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

std::string_view take_line(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return line;
}

struct Request {
  std::string text;
  std::string name;
};

Request set_up_host(std::string_view input, FakeHost& host) {
  std::vector<std::string_view> sections;
  for (std::size_t mark; (mark = input.find(SECTION_MARK)) != std::string_view::npos;) {
    sections.push_back(input.substr(0, mark));
    input.remove_prefix(mark + SECTION_MARK.size());
  }
  sections.push_back(input);

  std::string_view first = sections.front();
  Request request{std::string(take_line(first)), std::string(take_line(first))};
  std::vector<std::string> environment;
  while (!first.empty()) environment.emplace_back(take_line(first));
  host.set_environment(std::move(environment));

  for (std::size_t i = 1; i < sections.size(); ++i) {
    std::string_view section = sections[i];
    const std::string_view path = take_line(section);
    if (path.starts_with('/')) {
      host.add_directory(std::string(path.substr(1)));
    } else {
      host.add_file(std::string(path), std::string(section));
    }
  }
  return request;
}

bool is_service_status(const ConfigStatus& status) {
  if (status.code == 0) return true;
  if (status.secondary != 0) return false;
  const std::uint16_t detail = status.detail;
  if (status.code == config::CONFIG_EXPANSION_ERROR) {
    return detail == config::TOO_MANY_PASSES || detail == config::EXPANSION_OVERFLOW ||
           detail == config::NOTHING_EXPANDED;
  }
  if (status.code == config::CONFIG_LOOKUP_ERROR) {
    return detail == config::NAME_TOO_LONG || detail == config::ENVIRONMENT_LINE_TOO_LONG ||
           detail == config::VALUE_TOO_LONG || detail == config::CONFIG_FILE_MISSING ||
           detail == config::OUT_OF_MEMORY || detail == config::DEFAULT_LINE_TOO_LONG;
  }
  return false;
}

void check_after_call(const FakeHost& host, const ConfigStatus& status) {
  require(is_service_status(status), "the status is success or one of the service's errors");
  require(host.open_files() == 0, "no configuration file stays open");
  require(config::lookup_state().config_files_busy == 0 && config::lookup_state().missing_config_busy == 0,
          "the flags of the configuration-file source are clear");
}

template <std::size_t N>
bool terminated(const std::array<char, N>& field) {
  return config::text_of(field).size() < N;
}

bool all_zero(const ConfigEntry& entry) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&entry);
  return std::all_of(bytes, bytes + sizeof entry, [](unsigned char b) { return b == 0; });
}

void check_expansion(const FakeHost& host, std::string_view text, std::uint16_t maximum) {
  std::array<char, 300> output;
  output.fill(UNTOUCHED);
  ConfigStatus status{};
  std::uint16_t output_length = 0xFFFF;
  const auto text_length = static_cast<std::uint16_t>(std::min<std::size_t>(text.size() + 1, 255));
  const std::string terminated_text(text);
  config::config_expand(status, terminated_text.c_str(), text_length, output.data(), maximum, output_length);
  check_after_call(host, status);
  require(std::all_of(output.begin() + maximum, output.end(), [](char c) { return c == UNTOUCHED; }),
          "nothing is written past maximum");
  const bool delivered =
      status.code == 0 || (status.code == config::CONFIG_EXPANSION_ERROR && status.detail == config::NOTHING_EXPANDED);
  if (delivered) {
    require(output_length < maximum, "the text fits maximum with its terminator");
    require(output[output_length] == '\0' && std::strlen(output.data()) == output_length,
            "the text is terminated at its length");
  } else {
    require(output_length == 0, "a failed expansion delivers length 0");
    require(std::all_of(output.begin(), output.end(), [](char c) { return c == UNTOUCHED; }),
            "a failed expansion leaves the output untouched");
  }
}

void check_lookup_first(const FakeHost& host, std::string_view name) {
  ConfigEntry result;
  std::memset(&result, 0x5a, sizeof result);
  ConfigStatus status{};
  const std::uint16_t found = config::config_lookup_first(status, "", "", name, result);
  check_after_call(host, status);
  require(found <= 1, "a first-match lookup finds one line or none");
  require(found == 0 || status.code == 0, "a line is found only on success");
  if (found == 0) require(all_zero(result), "a lookup that finds nothing leaves its result all zero");
  require(terminated(result.qualifier1) && terminated(result.qualifier2) && terminated(result.name) &&
              terminated(result.value),
          "every field of the result is terminated");
}

// The lookup that reports its search finds the same line with the same
// status, makes the same open attempts, and reports an answer exactly when it
// finds one, with the origin of a source that the lookup reads.
void check_observed_lookup_first(FakeHost& host, std::string_view name) {
  ConfigEntry plain{};
  ConfigStatus plain_status{};
  host.clear_open_attempts();
  const std::uint16_t found = config::config_lookup_first(plain_status, "", "", name, plain);
  const std::vector<FakeHost::OpenAttempt> plain_attempts = host.open_attempts();

  ConfigEntry observed{};
  ConfigStatus status{};
  config::SearchRecorder recorder;
  host.clear_open_attempts();
  const std::uint16_t observed_found = config::config_lookup_observed(host, status, "", "", name, observed, nullptr,
                                                                      nullptr, config::LOOKUP_FIRST, recorder);
  check_after_call(host, status);
  require(observed_found == found && status.code == plain_status.code && status.detail == plain_status.detail &&
              std::memcmp(&plain, &observed, sizeof plain) == 0,
          "observing a lookup changes none of its results");
  require(host.open_attempts() == plain_attempts, "observing a lookup changes none of its open attempts");
  std::size_t answers = 0;
  for (const config::SearchStep& step : recorder.steps()) {
    if (step.kind != config::SearchStep::Kind::MATCH || step.use != config::MatchUse::ANSWER) continue;
    ++answers;
    require(step.origin.source != config::SourceKind::OTHER, "an answer has an origin");
    require(std::memcmp(&step.entry, &observed, sizeof observed) == 0, "the reported answer is the result");
  }
  require(answers == found, "an answer is reported exactly when one is found");
  const bool failure_reported =
      !recorder.steps().empty() && recorder.steps().back().kind == config::SearchStep::Kind::FAILURE;
  require(failure_reported == (status.code != 0), "a failure is reported exactly when the lookup fails");
}

void check_lookup_all(const FakeHost& host, std::string_view qualifier, std::string_view name) {
  int allocated = 0;
  int released = 0;
  const config::AllocateCallback allocate = [&](std::size_t size) -> void* {
    ++allocated;
    return std::malloc(size);
  };
  const config::ReleaseCallback release = [&](config::ResultNode* node) {
    ++released;
    std::free(node);
  };
  ConfigEntry result;
  ConfigStatus status{};
  const std::uint16_t count = config::config_lookup_all(status, qualifier, qualifier, name, result, allocate, release);
  check_after_call(host, status);
  if (status.code == 0) {
    int delivered = count > 0 ? 1 : 0;
    for (ConfigEntry next; config::config_next_result(next) != 0;) ++delivered;
    require(delivered == count, "an all-matches list delivers as many entries as it counts");
    require(count == 0 || allocated == count - 1, "the first entry takes no node, each other one node");
  } else {
    require(count == 0, "a failed lookup counts nothing");
  }
  config::config_release_results(release);
  require(allocated == released, "every node taken is given back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Nothing is cached: every reference costs a whole lookup, each lookup of
  // a variable that the environment lacks expands CONFIG_FILES again, and
  // each missing item costs a lookup of MISSING_CONFIG_ERROR that may do the
  // same. Inputs with many references or items would only measure those
  // products, so they are passed over.
  if (std::count(input.begin(), input.end(), '%') > MAX_PERCENT_SIGNS ||
      std::count(input.begin(), input.end(), ';') > MAX_ITEM_SEPARATORS) {
    return -1;
  }
  FakeHost host;
  const Request request = set_up_host(input, host);
  const config::ConfigHostScope installed(host);

  // The two expansions that the system makes, then the input's own with the
  // maximums of both callers and one smaller.
  check_expansion(host, "%KORVEL_HOME%\\BIN\\", 128);
  check_expansion(host, "%CONFIG_FILES%", 256);
  for (const std::uint16_t maximum : {std::uint16_t{128}, std::uint16_t{256}, std::uint16_t(1 + size % 40)}) {
    check_expansion(host, request.text, maximum);
  }
  check_lookup_first(host, request.name);
  check_observed_lookup_first(host, request.name);
  check_lookup_all(host, "*", request.name);
  check_lookup_all(host, "", "*");
  return 0;
}
