# Compile options for our own targets (never applied to third-party code).
add_library(ov_warnings INTERFACE)
target_compile_options(ov_warnings INTERFACE -Wall -Wextra)
if(OV_WERROR)
  target_compile_options(ov_warnings INTERFACE -Werror)
  # GCC 12 reports -Wrestrict inside std::string's own copies when optimising at -O3 (GCC bug
  # 105329): kept as a warning, so a Release build with warnings as errors still builds.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(ov_warnings INTERFACE -Wno-error=restrict)
    # And -Wmaybe-uninitialized inside std::optional's storage at -O3: a warning in Release only.
    target_compile_options(ov_warnings INTERFACE $<$<CONFIG:Release>:-Wno-error=maybe-uninitialized>)
  endif()
endif()

if(OV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Assertions stay on in test builds even when optimised.
if(OV_TESTS)
  add_compile_definitions(OV_ASSERTS=1)
endif()
