# The pseudo-terminal driver that the pty benchmarks and the fault tests
# share, included from both; the first to come defines it.
if(NOT TARGET calbrix_pty)
  add_library(calbrix_pty STATIC ${CMAKE_CURRENT_LIST_DIR}/pty_session.cpp)
  target_include_directories(calbrix_pty PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(calbrix_pty PUBLIC util)
endif()
