# The scripted game server on netkit, for the client tests and the benchmarks
# alike (benchmarks are built without the tests).
if(NOT TARGET test_support_net)
  add_library(test_support_net STATIC ${CMAKE_CURRENT_LIST_DIR}/GameTestServer.cpp)
  target_include_directories(test_support_net PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(test_support_net PUBLIC netkit Threads::Threads)
endif()
