target_sources(tool_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/stack_walk_test.cpp)
