# Compiler settings shared by every target of the project: each target links
# tracesym_settings instead of setting flags of its own. Every option has a
# plain default; the presets in CMakePresets.json, and so CI, set each one
# explicitly, so that a build tree never depends on the environment of the
# shell that first configured it.
option(TRACESYM_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
option(TRACESYM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TRACESYM_THREAD_SANITIZER "Build with ThreadSanitizer (clang)" OFF)
option(TRACESYM_FUZZ "Build with libFuzzer's coverage instrumentation, AddressSanitizer and UndefinedBehaviorSanitizer (clang)" OFF)

add_library(tracesym_settings INTERFACE)
target_compile_features(tracesym_settings INTERFACE cxx_std_20)

if(MSVC)
  target_compile_options(tracesym_settings INTERFACE /W4)
  if(TRACESYM_WARNINGS_AS_ERRORS)
    target_compile_options(tracesym_settings INTERFACE /WX)
  endif()
else()
  target_compile_options(tracesym_settings INTERFACE -Wall -Wextra -Wpedantic -Wconversion -Wshadow
    -Wno-sign-conversion)  # clang counts sign changes as conversions; g++ does not
  # g++ 12 at -O3 reports an overlap that does not exist in every
  # "literal" + std::string; the warning says nothing else about this code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(tracesym_settings INTERFACE -Wno-restrict)
  endif()
  if(TRACESYM_WARNINGS_AS_ERRORS)
    target_compile_options(tracesym_settings INTERFACE -Werror)
  endif()
endif()

if(TRACESYM_SANITIZE)
  set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(tracesym_settings INTERFACE ${sanitizer_flags})
  target_link_options(tracesym_settings INTERFACE ${sanitizer_flags})
endif()

if(TRACESYM_THREAD_SANITIZER)
  if(TRACESYM_SANITIZE OR TRACESYM_FUZZ)
    message(FATAL_ERROR "ThreadSanitizer does not go with AddressSanitizer: configure them in trees of their own")
  endif()
  set(thread_sanitizer_flags -fsanitize=thread -fno-omit-frame-pointer)
  target_compile_options(tracesym_settings INTERFACE ${thread_sanitizer_flags})
  target_link_options(tracesym_settings INTERFACE ${thread_sanitizer_flags})
endif()

# Every library is instrumented, so that a finding anywhere below a fuzz
# target stops it; only the fuzz targets themselves link libFuzzer's main.
if(TRACESYM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR
      "TRACESYM_FUZZ needs clang (libFuzzer); the C++ compiler is ${CMAKE_CXX_COMPILER_ID}. "
      "Configure with CXX=clang++ or the fuzz preset.")
  endif()
  target_compile_options(tracesym_settings INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(tracesym_settings INTERFACE -fsanitize=address,undefined)
endif()
