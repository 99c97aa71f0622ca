target_sources(tracesym_tool PRIVATE ${CMAKE_CURRENT_LIST_DIR}/stack_walk.cpp)
