# The loopback HTTP test server, for the tests and the benchmarks alike
# (benchmarks are built without the tests).
if(NOT TARGET test_support_http)
  find_package(OpenSSL REQUIRED)
  add_library(test_support_http STATIC
    ${CMAKE_CURRENT_LIST_DIR}/HttpTestServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HttpsTestServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoopbackListener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TlsTestProxy.cpp)
  target_include_directories(test_support_http PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(test_support_http PUBLIC Threads::Threads OpenSSL::SSL)
endif()
