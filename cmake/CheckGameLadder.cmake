# Fails when a file of a game folder includes a header of a folder above it
# on the ladder, so that each folder's library links only to those below.
#   cmake -DROOT=<source dir> -P CheckGameLadder.cmake
# The climbs not yet undone are listed in GameLadderClimbs.txt, one
# "<file> -> <header>" per line. The list only shrinks: a climb missing from
# it fails, and so does a listed one that no longer exists, so that it is
# struck off.

# Lowest first.
set(ladder base render3d model world ui client screens app)

if(NOT ROOT)
  message(FATAL_ERROR "ROOT names the source directory")
endif()

file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/game/*.h" "${ROOT}/game/*.cpp" "${ROOT}/game/*.in")
list(SORT files)
set(climbs "")
set(strays "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^game/([^/]+)/" _ "${file}")
  set(folder "${CMAKE_MATCH_1}")
  list(FIND ladder "${folder}" rank)
  if(rank EQUAL -1)
    list(APPEND strays "${file}")
    continue()
  endif()
  file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"game/")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "\"(game/([^/\"]+)/[^\"]+)\"")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    list(FIND ladder "${CMAKE_MATCH_2}" target)
    if(target EQUAL -1 OR target GREATER rank)
      list(APPEND climbs "${file} -> ${header}")
    endif()
  endforeach()
endforeach()

set(listed "")
if(EXISTS "${CMAKE_CURRENT_LIST_DIR}/GameLadderClimbs.txt")
  file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/GameLadderClimbs.txt" listed REGEX "^game/")
endif()

set(added "${climbs}")
list(REMOVE_ITEM added ${listed})
set(gone "${listed}")
list(REMOVE_ITEM gone ${climbs})

foreach(stray IN LISTS strays)
  message("${stray}: its folder is not on the ladder (${ladder})")
endforeach()
foreach(climb IN LISTS added)
  message("climbs: ${climb}")
endforeach()
foreach(climb IN LISTS gone)
  message("no longer climbs, strike it off GameLadderClimbs.txt: ${climb}")
endforeach()
list(LENGTH climbs count)
if(strays OR added OR gone)
  message(FATAL_ERROR "the game's folders do not form the ladder ${ladder}")
endif()
message(STATUS "game ladder: ${count} listed climbs left")
