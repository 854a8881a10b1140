# Fails when a file of a game folder includes a header of a folder above it
# on the ladder, or when a folder's library names a game library that is not
# below it, so that each library links once, to those below, without a cycle.
#   cmake -DROOT=<source dir> -P CheckGameLadder.cmake

# Lowest first.
set(ladder base render3d model world ui client screens app)

if(NOT ROOT)
  message(FATAL_ERROR "ROOT names the source directory")
endif()

file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/game/*.h" "${ROOT}/game/*.cpp" "${ROOT}/game/*.in")
list(SORT files)
set(faults "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^game/([^/]+)/" _ "${file}")
  set(folder "${CMAKE_MATCH_1}")
  list(FIND ladder "${folder}" rank)
  if(rank EQUAL -1)
    list(APPEND faults "${file}: its folder is not on the ladder")
    continue()
  endif()
  file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"game/")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "\"(game/([^/\"]+)/[^\"]+)\"")
      continue()
    endif()
    list(FIND ladder "${CMAKE_MATCH_2}" target)
    if(target EQUAL -1 OR target GREATER rank)
      list(APPEND faults "${file} includes ${CMAKE_MATCH_1}, above it")
    endif()
  endforeach()
endforeach()

# The libraries: what each folder's korvant_library or target_link_libraries
# call names.
foreach(folder IN LISTS ladder)
  list(FIND ladder "${folder}" rank)
  file(READ "${ROOT}/game/${folder}/CMakeLists.txt" text)
  string(REGEX MATCHALL "(korvant_library|target_link_libraries)\\(game_${folder}[ \t\n][^)]*\\)" calls "${text}")
  string(REGEX MATCHALL "game_[a-z0-9]+" names "${calls}")
  list(REMOVE_DUPLICATES names)
  foreach(name IN LISTS names)
    string(REGEX REPLACE "^game_" "" other "${name}")
    list(FIND ladder "${other}" target)
    if(target GREATER rank OR (target EQUAL -1 AND NOT other STREQUAL ""))
      list(APPEND faults "game_${folder} links ${name}, not below it")
    endif()
  endforeach()
endforeach()

foreach(fault IN LISTS faults)
  message("${fault}")
endforeach()
if(faults)
  message(FATAL_ERROR "the game's folders do not form the ladder ${ladder}")
endif()
list(LENGTH files count)
message(STATUS "game ladder: ${count} files, no climb")
