/*
 * Parses the command line in one pass from left to right, with a Parser that lives for a single
 * call. Options are read first, then the plain NAME, then the combination of what was given is
 * checked. The steps share one result and one position in the arguments, which moves on whenever
 * an option takes the next argument as its own. The first error stops the parse and is the one
 * reported.
 */
#include "korvel_config/options.h"

#include <array>
#include <optional>

#include "korvel_config/quoting.h"

namespace korvel_config {

namespace {

constexpr std::size_t MAX_QUALIFIERS = 2;

struct FormOption {
  std::string_view name;
  Form form;
  bool takes_operand;  // NAME or TEXT, as the option's argument
};

// Names are matched whole, so an abbreviated option is unknown. Form::VALUE has no row because no
// option selects it; form_name then falls back to "NAME".
constexpr std::array<FormOption, 9> FORM_OPTIONS{{
    {"--origin", Form::ORIGIN, true},
    {"--explain", Form::EXPLAIN, true},
    {"--all", Form::ALL, true},
    {"--expand", Form::EXPAND, true},
    {"--list", Form::LIST, false},
    {"--files", Form::FILES, false},
    {"--check", Form::CHECK, false},
    {"--help", Form::HELP, false},
    {"--version", Form::VERSION, false},
}};

struct SourceName {
  std::string_view name;
  SourceFilter source;
};

constexpr std::array<SourceName, 3> SOURCE_NAMES{{
    {"environment", SourceFilter::ENVIRONMENT},
    {"files", SourceFilter::FILES},
    {"defaults", SourceFilter::DEFAULTS},
}};

std::string_view form_name(Form form) {
  for (const FormOption& option : FORM_OPTIONS) {
    if (option.form == form) return option.name;
  }
  return "NAME";
}

class Parser {
 public:
  explicit Parser(std::span<const std::string_view> arguments) : arguments_(arguments) {}

  ParsedOptions parse();

 private:
  // True once nothing more may be read: after an error, or after --help or --version.
  bool done() const { return !result_.error.empty() || answered_; }
  void parse_option(std::string_view argument);
  void parse_long_option(std::string_view argument);
  void parse_form(const FormOption& option, std::optional<std::string_view> attached);
  void add_qualifier(std::optional<std::string_view> attached, std::string_view spelling);
  void set_source(std::optional<std::string_view> attached);
  std::optional<std::string_view> next_argument();
  void set_form(Form form);
  void take_operands();
  void check_combination();
  // Keeps the first error, so a later step cannot cover the cause with a consequence.
  void fail(std::string text) {
    if (result_.error.empty()) result_.error = std::move(text);
  }

  // Views of the caller's arguments, which must outlive the parse; what goes into the result is
  // copied into strings.
  std::span<const std::string_view> arguments_;
  std::size_t next_ = 0;
  // Needed beside options.form, whose default VALUE cannot tell "no form option yet" from a
  // choice.
  bool form_given_ = false;
  // Tracked apart from the operand's text, so that an empty NAME still counts as given.
  bool operand_given_ = false;
  bool answered_ = false;  // --help or --version
  bool source_given_ = false;
  ParsedOptions result_;
};

ParsedOptions Parser::parse() {
  while (!done() && next_ < arguments_.size()) {
    const std::string_view argument = arguments_[next_];
    if (argument == "--") {
      ++next_;
      break;
    }
    // An empty argument or a lone "-" is an operand. The size test also guarantees parse_option a
    // second character to look at.
    if (argument.size() < 2 || argument[0] != '-') break;
    ++next_;
    parse_option(argument);
  }
  // Help and version skip the operand and combination checks, so "--source files --help" is
  // answered. An error before them has already ended the loop and wins.
  if (answered_) return result_;
  take_operands();
  check_combination();
  return result_;
}

void Parser::parse_option(std::string_view argument) {
  if (argument.starts_with("--")) return parse_long_option(argument);
  if (argument[1] == 'q') {
    // Everything after "-q" is the word, an equals sign included: "-q=a" gives "=a".
    const std::string_view rest = argument.substr(2);
    return add_qualifier(rest.empty() ? std::nullopt : std::optional(rest), "-q");
  }
  fail("unknown option " + quoted_argument(argument));
}

void Parser::parse_long_option(std::string_view argument) {
  // Only the first "=" splits, so "--expand=a=b" carries "a=b". "--all=" attaches an empty text,
  // which is an argument, unlike no "=" at all, which makes the option take the next one.
  const std::size_t equals = argument.find('=');
  const std::string_view name = argument.substr(0, equals);
  const std::optional<std::string_view> attached =
      equals == std::string_view::npos ? std::nullopt : std::optional(argument.substr(equals + 1));
  if (name == "--qualifier") return add_qualifier(attached, "--qualifier");
  if (name == "--source") return set_source(attached);
  for (const FormOption& option : FORM_OPTIONS) {
    if (option.name == name) return parse_form(option, attached);
  }
  fail("unknown option " + quoted_argument(name));
}

void Parser::parse_form(const FormOption& option, std::optional<std::string_view> attached) {
  if (!option.takes_operand && attached) return fail("option " + std::string(option.name) + " takes no argument");
  // Set without set_form, so that help after another form, as in "--list --help", is not a
  // conflict.
  if (option.form == Form::HELP || option.form == Form::VERSION) {
    result_.options.form = option.form;
    answered_ = true;
    return;
  }
  set_form(option.form);
  if (!option.takes_operand) return;
  // The next argument is taken even when it looks like an option: in "--all --list" the NAME is
  // "--list".
  const std::optional<std::string_view> operand = attached ? attached : next_argument();
  if (!operand) {
    const char* const what = option.form == Form::EXPAND ? " TEXT" : " NAME";
    return fail("option " + std::string(option.name) + " needs a" + what);
  }
  result_.options.operand = std::string(*operand);
  operand_given_ = true;
}

void Parser::add_qualifier(std::optional<std::string_view> attached, std::string_view spelling) {
  const std::optional<std::string_view> word = attached ? attached : next_argument();
  if (!word) return fail("option " + std::string(spelling) + " needs a WORD");
  // Checked after the word is read, so a third -q without a word is reported as lacking its word.
  if (result_.options.qualifiers.size() == MAX_QUALIFIERS) return fail("at most two qualifiers (-q) can be given");
  result_.options.qualifiers.emplace_back(*word);
}

void Parser::set_source(std::optional<std::string_view> attached) {
  const std::optional<std::string_view> word = attached ? attached : next_argument();
  if (!word) return fail("option --source needs environment, files or defaults");
  if (source_given_) return fail("--source is given twice");
  for (const SourceName& source : SOURCE_NAMES) {
    if (source.name == *word) {
      result_.options.source = source.source;
      source_given_ = true;
      return;
    }
  }
  fail("unknown source " + quoted_argument(*word) + ": --source takes environment, files or defaults");
}

std::optional<std::string_view> Parser::next_argument() {
  if (next_ == arguments_.size()) return std::nullopt;
  return arguments_[next_++];
}

// Two different forms are refused. The same form again is refused only once an operand was read,
// so "--list --list" passes while "--origin A --origin B" fails.
void Parser::set_form(Form form) {
  if (form_given_ && result_.options.form != form) {
    return fail(std::string(form_name(result_.options.form)) + " and " + std::string(form_name(form)) +
                " cannot be used together");
  }
  if (form_given_ && operand_given_) return fail(std::string(form_name(form)) + " is given twice");
  form_given_ = true;
  result_.options.form = form;
}

// What is left after the options: the NAME of the plain form, and nothing
// more.
void Parser::take_operands() {
  if (done() || next_ == arguments_.size()) return;
  // A form option has already taken any operand it needs, so whatever is left over is an error.
  if (form_given_) return fail("unexpected argument " + quoted_argument(arguments_[next_]));
  result_.options.operand = std::string(arguments_[next_++]);
  operand_given_ = true;
  if (next_ < arguments_.size()) fail("unexpected argument " + quoted_argument(arguments_[next_]));
}

// Runs last because options may come in any order: "--source files --all X" is valid although the
// form is not yet known when the source is read.
void Parser::check_combination() {
  if (done()) return;
  const Form form = result_.options.form;
  if (form == Form::VALUE && !operand_given_) return fail("a NAME or an option is needed");
  if ((form == Form::EXPAND || form == Form::FILES || form == Form::CHECK) && !result_.options.qualifiers.empty()) {
    return fail(std::string(form_name(form)) + " takes no qualifiers: " +
                (form == Form::CHECK ? "it checks every line" : "references are looked up without them"));
  }
  if (source_given_ && form != Form::ALL && form != Form::LIST) fail("--source goes only with --all or --list");
}

}  // namespace

ParsedOptions parse_options(std::span<const std::string_view> arguments) { return Parser(arguments).parse(); }

}  // namespace korvel_config
