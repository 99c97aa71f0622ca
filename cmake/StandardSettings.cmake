# Compiler settings shared by every target of the project: each target links
# tracesym_settings instead of setting flags of its own.
# Warnings are errors in continuous integration (CI=true), so that the README's
# build command is exactly what CI runs.
if("$ENV{CI}" STREQUAL "true")
  set(warnings_as_errors_default ON)
else()
  set(warnings_as_errors_default OFF)
endif()
option(TRACESYM_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ${warnings_as_errors_default})
option(TRACESYM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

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
  if(TRACESYM_WARNINGS_AS_ERRORS)
    target_compile_options(tracesym_settings INTERFACE -Werror)
  endif()
endif()

if(TRACESYM_SANITIZE)
  set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(tracesym_settings INTERFACE ${sanitizer_flags})
  target_link_options(tracesym_settings INTERFACE ${sanitizer_flags})
endif()
