# The scripted game server on netkit that client tests talk to, and the
# sample server program built from it: `make run` plays against that one,
# so it is built without the tests as well (and needs no GTest).
if(NOT TARGET test_support_net)
  add_library(test_support_net STATIC ${CMAKE_CURRENT_LIST_DIR}/GameTestServer.cpp)
  target_include_directories(test_support_net PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(test_support_net PUBLIC netkit Threads::Threads)

  # The same server playing the login with the client's own codecs.
  add_library(test_support_login STATIC ${CMAKE_CURRENT_LIST_DIR}/GameTestLogin.cpp)
  target_link_libraries(test_support_login PUBLIC test_support_net game_client)

  # The sample world's game on it, and the program.
  add_library(test_support_sample STATIC ${CMAKE_CURRENT_LIST_DIR}/SampleGame.cpp)
  target_link_libraries(test_support_sample PUBLIC test_support_login)

  add_executable(korvant-sample-server ${CMAKE_CURRENT_LIST_DIR}/SampleServer.cpp)
  target_link_libraries(korvant-sample-server PRIVATE test_support_sample)
  # In the same place whether the tests are built or not.
  set_target_properties(korvant-sample-server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/support)
endif()
