# Desktop integration: the desktop entry, the icons, the AppStream metainfo and the man pages.
include(GNUInstallDirs)

set(VELBRANT_METAINFO_ID io.github.velbrant.velbrant)

if(TARGET velbrant)
    install(FILES ${PROJECT_SOURCE_DIR}/data/velbrant.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT window)
    install(FILES ${PROJECT_SOURCE_DIR}/data/${VELBRANT_METAINFO_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)
    install(FILES ${PROJECT_SOURCE_DIR}/data/velbrant.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT window)

    # Drawn at build time rather than committed, so that every size follows the one design in the generator.
    find_package(Python3 COMPONENTS Interpreter REQUIRED)
    set(icon_files)
    foreach(size 48 64 128 256)
        set(icon ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/velbrant.png)
        add_custom_command(OUTPUT ${icon}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps
            COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make_icon.py ${size} ${icon}
            DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_icon.py
            COMMENT "Drawing the ${size}x${size} icon" VERBATIM)
        list(APPEND icon_files ${icon})
        install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT window)
    endforeach()
    add_custom_target(velbrant_icons ALL DEPENDS ${icon_files})
endif()

# -n keeps the file name and time out of the gzip header, so that two builds give the same package.
function(velbrant_install_man page component)
    set(in ${PROJECT_SOURCE_DIR}/docs/${page})
    set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"" sh ${in} ${out}
        DEPENDS ${in}
        COMMENT "Compressing the man page ${page}" VERBATIM)
    string(REPLACE "." "_" target ${page})
    add_custom_target(man_${target} ALL DEPENDS ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

if(TARGET velbrant)
    velbrant_install_man(velbrant.1 window)
endif()
if(TARGET velbrant-cli)
    velbrant_install_man(velbrant-cli.1 cli)
    # Where bash-completion looks for a command's completion on first use.
    install(FILES ${PROJECT_SOURCE_DIR}/data/velbrant-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME velbrant-cli COMPONENT cli)
    # Debian's zsh puts this folder in every user's fpath.
    install(FILES ${PROJECT_SOURCE_DIR}/data/_velbrant-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
        COMPONENT cli)
endif()


# A native Debian package keeps its history as doc/<package>/changelog.gz, in the Debian changelog format.
set(changelog_gz ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"" sh ${PROJECT_SOURCE_DIR}/data/changelog
        ${changelog_gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
    COMMENT "Compressing the changelog" VERBATIM)
add_custom_target(velbrant_changelog ALL DEPENDS ${changelog_gz})
# Each binary package carries the copyright and the changelog in a folder named after itself.
foreach(pair "window;velbrant" "cli;velbrant-cli")
    list(GET pair 0 component)
    list(GET pair 1 package)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} RENAME copyright
        COMPONENT ${component})
    install(FILES ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# A stripped install (cpack, cmake --install --strip) also drops the compilers' .comment notes, as dh_strip does:
# nothing reads them at run time.
if(CMAKE_OBJCOPY)
    # target;component;installed path (the whole tool sits behind the tool's front)
    foreach(entry "velbrant;window;${CMAKE_INSTALL_BINDIR}/velbrant" "velbrant-cli;cli;${CMAKE_INSTALL_BINDIR}/velbrant-cli"
            "velbrant_cli_full;cli;${CMAKE_INSTALL_LIBEXECDIR}/velbrant/velbrant-cli")
        list(GET entry 0 target)
        list(GET entry 1 component)
        list(GET entry 2 program)
        if(TARGET ${target})
            install(CODE "
                if(CMAKE_INSTALL_DO_STRIP)
                    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\"
                        RESULT_VARIABLE rc)
                    if(NOT rc EQUAL 0)
                        message(FATAL_ERROR \"objcopy could not drop .comment from ${program}\")
                    endif()
                endif()" COMPONENT ${component})
        endif()
    endforeach()
endif()
