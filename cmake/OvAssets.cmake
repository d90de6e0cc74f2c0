# ov_generate_assets(NAME <target> TOOL <executable target> OUTPUTS <files...> [ARGS ...] [DEPENDS ...])
# Runs a generator tool at build time. OUTPUTS are paths relative to the asset root; the tool is
# rerun when it or its DEPENDS change. Every generator joins the `assets` target, which the game
# and the asset tests depend on.
if(NOT TARGET assets)
  add_custom_target(assets ALL)
endif()

function(ov_generate_assets)
  cmake_parse_arguments(G "" "NAME;TOOL" "OUTPUTS;ARGS;DEPENDS" ${ARGN})
  set(abs_outputs "")
  foreach(out IN LISTS G_OUTPUTS)
    list(APPEND abs_outputs "${OV_ASSET_ROOT}/${out}")
  endforeach()
  add_custom_command(
    OUTPUT ${abs_outputs}
    COMMAND $<TARGET_FILE:${G_TOOL}> ${G_ARGS}
    DEPENDS ${G_TOOL} ${G_DEPENDS}
    WORKING_DIRECTORY "${OV_ASSET_ROOT}"
    COMMENT "Generating ${G_NAME}"
    VERBATIM)
  add_custom_target(${G_NAME} DEPENDS ${abs_outputs})
  add_dependencies(assets ${G_NAME})
endfunction()
