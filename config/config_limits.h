// The limits of the configuration service, each written once: the sizes of
// its fixed buffers (terminator included) and the longest texts they hold.
#pragma once

#include <cstddef>
#include <cstdint>

namespace config {

// A word of a configuration line (a qualifier or a name) and its value.
inline constexpr std::size_t WORD_SIZE = 25;
inline constexpr std::size_t VALUE_SIZE = 256;
inline constexpr std::size_t MAX_VALUE_LENGTH = VALUE_SIZE - 1;

// The line buffer that the lookup engine passes to the sources: a line of a
// configuration file is read in pieces of at most MAX_LINE_LENGTH
// characters, its line feed counted among them, and a longer environment
// string is cut to that length.
inline constexpr std::uint16_t LINE_SIZE = 331;
inline constexpr std::size_t MAX_LINE_LENGTH = LINE_SIZE - 1;

// The longest name that a lookup accepts.
inline constexpr std::size_t MAX_REQUEST_NAME_LENGTH = 25;

// The expansion: its working texts and the passes it makes at most.
inline constexpr std::size_t EXPANSION_TEXT_SIZE = 256;
inline constexpr std::size_t MAX_EXPANSION_LENGTH = EXPANSION_TEXT_SIZE - 1;
inline constexpr int MAX_EXPANSION_PASSES = 20;

// The expanded list of configuration files, and the path buffer in which
// each of its items is opened.
inline constexpr std::size_t FILE_LIST_SIZE = 256;
inline constexpr std::size_t PATH_SIZE = 144;
inline constexpr std::size_t MAX_PATH_LENGTH = PATH_SIZE - 1;

}  // namespace config
