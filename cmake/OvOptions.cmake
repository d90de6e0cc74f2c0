# Compile options for our own targets (never applied to third-party code).
add_library(ov_warnings INTERFACE)
target_compile_options(ov_warnings INTERFACE -Wall -Wextra -Werror)

if(OV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Assertions stay on in test builds even when optimised.
if(OV_TESTS)
  add_compile_definitions(OV_ASSERTS=1)
endif()
