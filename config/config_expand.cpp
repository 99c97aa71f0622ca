/*
 * Replaces %NAME% references with the values that first-match lookups find. The text is copied
 * into a working buffer and passes run over it, each building a fresh text, so that references
 * inside a value are expanded by the next pass. The loop ends when a pass replaces nothing, and
 * only then is the caller's buffer written, which is why a failure leaves it untouched. The
 * configuration-file source calls in here from the middle of a lookup to expand its file list, so
 * the working texts are local to each call.
 */
#include "config/config_expand.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "config/config_entry.h"
#include "config/config_limits.h"
#include "config/config_lookup.h"
#include "config/config_text.h"
#include "config/lookup_state.h"

namespace config {

namespace {

// A text of at most MAX_EXPANSION_LENGTH characters.
class Text {
 public:
  std::string_view view() const { return std::string_view(characters_.data(), length_); }

  // False, with the text unchanged, when the piece would not fit.
  bool append(std::string_view piece) {
    // Subtracting from the limit cannot wrap, since length_ never passes 255. With 250 characters
    // held, a piece of 5 still fits and one of 6 is refused whole.
    if (piece.size() > MAX_EXPANSION_LENGTH - length_) return false;
    std::copy(piece.begin(), piece.end(), characters_.begin() + static_cast<std::ptrdiff_t>(length_));
    length_ += piece.size();
    return true;
  }

 private:
  std::array<char, EXPANSION_TEXT_SIZE> characters_{};
  std::size_t length_ = 0;
};

enum class PassResult { NOTHING_REPLACED, REPLACED, TOO_LONG, LOOKUP_FAILED };

// The lookup of one reference as the expansion's observer follows it: every
// step goes on to the observer that it asked for, and the origin of the
// answer is kept for the observer of the expansion.
class ReferenceLookup final : public LookupObserver {
 public:
  explicit ReferenceLookup(LookupObserver* next) : next_(next) {}

  ExpansionObserver* list_expansion() override { return next_ != nullptr ? next_->list_expansion() : nullptr; }
  void source_started(SourceKind source) override {
    if (next_ != nullptr) next_->source_started(source);
  }
  void file_list(std::string_view list) override {
    if (next_ != nullptr) next_->file_list(list);
  }
  void file_tried(const FileAttempt& attempt) override {
    if (next_ != nullptr) next_->file_tried(attempt);
  }
  void line_matched(const ConfigEntry& entry, const LineOrigin& origin, MatchUse use) override {
    // A match that fails the lookup is passed on but not remembered, because reference_found is
    // called only for an answer.
    if (use == MatchUse::ANSWER) answer_origin_ = origin;
    if (next_ != nullptr) next_->line_matched(entry, origin, use);
  }
  void line_too_long(std::size_t length) override {
    if (next_ != nullptr) next_->line_too_long(length);
  }
  void lookup_failed(const ConfigStatus& status) override {
    if (next_ != nullptr) next_->lookup_failed(status);
  }

  const LineOrigin& answer_origin() const { return answer_origin_; }

 private:
  LookupObserver* next_;
  LineOrigin answer_origin_;
};

// Looks up one reference of pass `pass` for the expansion, reporting to the
// observer when there is one. True when the variable was found.
bool look_up_reference(ConfigStatus& status, std::string_view name, int pass, ConfigEntry& entry,
                       ExpansionObserver* observer) {
  // Empty qualifiers are no wildcard: only entries without qualifiers answer a reference. A result
  // of 0 means either not found or failed; status tells which.
  if (observer == nullptr) return config_lookup_first(status, "", "", name, entry) != 0;
  ReferenceLookup lookup(observer->reference_started(name, pass));
  const bool found = config_lookup_observed(status, "", "", name, entry, nullptr, nullptr, LOOKUP_FIRST, &lookup) != 0;
  // A failed lookup is reported neither as found nor as not found; expand announces it through
  // expansion_failed.
  if (status.code != 0) return false;
  if (found) {
    observer->reference_found(entry, lookup.answer_origin());
  } else {
    observer->reference_not_found();
  }
  return found;
}

// One pass over current, building next. Each reference costs a first-match
// lookup with empty qualifiers.
PassResult run_pass(ConfigStatus& status, std::string_view current, int pass, Text& next, int& replaced,
                    ExpansionObserver* observer) {
  bool replaced_in_pass = false;
  ConfigEntry entry{};
  for (std::size_t position = 0; position < current.size();) {
    const std::size_t open = current.find('%', position);
    const std::size_t close = open == std::string_view::npos ? open : current.find('%', open + 1);
    if (close == std::string_view::npos) {
      // No reference left: a lone "%" is an ordinary character.
      if (!next.append(current.substr(position))) return PassResult::TOO_LONG;
      break;
    }
    if (!next.append(current.substr(position, open - position))) return PassResult::TOO_LONG;
    // In "A%B%C" open is 1 and close is 3, so the name is "B" and the search goes on at 4.
    // Whatever stands between two percent signs counts as a name: "100% of the available memory,
    // 50%" asks for one of 28 characters, which the lookup refuses, and the whole expansion fails.
    const std::string_view name = current.substr(open + 1, close - open - 1);
    const bool found = look_up_reference(status, name, pass, entry, observer);
    if (status.code != 0) return PassResult::LOOKUP_FAILED;
    // An unknown reference is copied with both its signs and does not count as replaced; otherwise
    // a text holding one would never reach a pass that replaces nothing.
    const bool fits = found ? next.append(text_of(entry.value)) : next.append(current.substr(open, close - open + 1));
    if (!fits) return PassResult::TOO_LONG;
    if (found) {
      ++replaced;
      replaced_in_pass = true;
    }
    position = close + 1;  // the closing "%" never opens the next reference
  }
  return replaced_in_pass ? PassResult::REPLACED : PassResult::NOTHING_REPLACED;
}

void fail(ConfigStatus& status, std::uint16_t& output_length, std::uint16_t detail, ExpansionFailure failure,
          ExpansionObserver* observer) {
  report_error(status, CONFIG_EXPANSION_ERROR, detail);
  output_length = 0;
  if (observer != nullptr) observer->expansion_failed(failure, status);
}

void expand(ConfigStatus& status, const char* text, std::uint16_t text_length, char* output, std::uint16_t maximum,
            std::uint16_t& output_length, ExpansionObserver* observer) {
  status.code = 0;
  int replaced = 0;
  // text_length may count a terminator: "%CONFIG_FILES%" is passed as 15, and the search for the
  // NUL brings it down to 14.
  const char* const text_end = std::find(text, text + text_length, '\0');
  Text current;
  // A text longer than the working buffers cannot be expanded; it is refused
  // rather than cut.
  if (!current.append(std::string_view(text, static_cast<std::size_t>(text_end - text)))) {
    return fail(status, output_length, EXPANSION_OVERFLOW, ExpansionFailure::TEXT_TOO_LONG, observer);
  }
  for (int pass = 1;; ++pass) {
    // The pass that replaces nothing counts too, so at most 19 passes may replace something. A
    // variable whose value refers to itself, such as A with the value %A%, is replaced on every
    // pass and ends here after the twentieth.
    if (pass > MAX_EXPANSION_PASSES) {
      return fail(status, output_length, TOO_MANY_PASSES, ExpansionFailure::PASSES, observer);
    }
    Text next;
    const PassResult result = run_pass(status, current.view(), pass, next, replaced, observer);
    if (result == PassResult::TOO_LONG) {
      return fail(status, output_length, EXPANSION_OVERFLOW, ExpansionFailure::TEXT_TOO_LONG, observer);
    }
    if (result == PassResult::LOOKUP_FAILED) {
      output_length = 0;  // the lookup's error stays in status
      if (observer != nullptr) observer->expansion_failed(ExpansionFailure::REFERENCE, status);
      return;
    }
    current = next;
    if (result == PassResult::NOTHING_REPLACED) break;
  }
  const std::string_view finished = current.view();
  // The terminator needs a place: a buffer of 256 takes 255 characters, and a maximum of 0 refuses
  // even an empty text.
  if (finished.size() >= maximum) {
    return fail(status, output_length, EXPANSION_OVERFLOW, ExpansionFailure::OUTPUT_TOO_LONG, observer);
  }
  // No return here: the unchanged text is delivered along with the error. The configuration-file
  // source relies on that error, because without it an undefined CONFIG_FILES would leave
  // "%CONFIG_FILES%" itself as the list.
  if (replaced == 0) report_error(status, CONFIG_EXPANSION_ERROR, NOTHING_EXPANDED);
  std::copy(finished.begin(), finished.end(), output);
  output[finished.size()] = '\0';
  output_length = static_cast<std::uint16_t>(finished.size());
}

}  // namespace

void config_expand(ConfigStatus& status, const char* text, std::uint16_t text_length, char* output,
                   std::uint16_t maximum, std::uint16_t& output_length) {
  expand(status, text, text_length, output, maximum, output_length, nullptr);
}

void config_expand(ConfigStatus& status, const char* text, std::uint16_t text_length, char* output,
                   std::uint16_t maximum, std::uint16_t& output_length, ExpansionObserver& observer) {
  expand(status, text, text_length, output, maximum, output_length, &observer);
}

void config_expand(host::Host& host, ConfigStatus& status, const char* text, std::uint16_t text_length, char* output,
                   std::uint16_t maximum, std::uint16_t& output_length) {
  // The scope lasts until expand returns, so the lookups of every pass read the same host.
  const ConfigHostScope scope(host);
  expand(status, text, text_length, output, maximum, output_length, nullptr);
}

void config_expand(host::Host& host, ConfigStatus& status, const char* text, std::uint16_t text_length, char* output,
                   std::uint16_t maximum, std::uint16_t& output_length, ExpansionObserver& observer) {
  const ConfigHostScope scope(host);
  expand(status, text, text_length, output, maximum, output_length, &observer);
}

}  // namespace config
