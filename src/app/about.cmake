set(VELBRANT_ABOUT_SOURCE ${PROJECT_SOURCE_DIR}/data/about.txt)
set(VELBRANT_ABOUT_DATA ${CMAKE_CURRENT_BINARY_DIR}/generated/aboutdata.cpp)
add_custom_command(
    OUTPUT ${VELBRANT_ABOUT_DATA}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND velbrant_aboutgen ${VELBRANT_ABOUT_SOURCE} ${VELBRANT_ABOUT_DATA}
    DEPENDS velbrant_aboutgen ${VELBRANT_ABOUT_SOURCE}
    COMMENT "Enciphering the About text")
target_sources(velbrant_appcore PRIVATE ${VELBRANT_ABOUT_DATA})
