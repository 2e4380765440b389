# The soak program: run by hand, never by ctest (it takes about a minute).
add_executable(keswold_soak ${CMAKE_CURRENT_LIST_DIR}/soak.cpp)
target_link_libraries(keswold_soak PRIVATE keswold_window_support keswold_resources)
