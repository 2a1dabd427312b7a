add_executable(velbrant_aboutgen ${CMAKE_CURRENT_LIST_DIR}/aboutgen.cpp)
target_link_libraries(velbrant_aboutgen PRIVATE velbrant_crypto)
