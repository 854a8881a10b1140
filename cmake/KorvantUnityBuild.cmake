# korvant_unity_build(<target>)
# With KORVANT_UNITY_BUILD, compiles the target's sources in batches of
# eight, one translation unit a batch: most of a source's compile time is the
# headers it includes, which a batch parses once. The private names (unnamed
# namespace, static) of the sources of one target must then differ.
function(korvant_unity_build target)
  if(NOT KORVANT_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # A class of one source with a member of another's private type is no
  # fault when the sources are compiled together.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
