# korvant_library(<name> [LADDER] SOURCES ... [DEPS ...])
# One static library per source folder; headers are included from the repository root.
# The sources are compiled in batches (korvant_unity_build). A LADDER library
# (the game's) names only libraries below it and is linked once.
function(korvant_library name)
  cmake_parse_arguments(ARG "LADDER" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  korvant_unity_build(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  # The engine's libraries name each other in a cycle (the director ties
  # them together); let the linker see the cycle often enough to resolve it
  # whichever library a program names first.
  if(NOT ARG_LADDER)
    set_property(TARGET ${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
  endif()
endfunction()
