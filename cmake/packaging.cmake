# The Debian packages: cpack -G DEB in the build directory gives two binary packages from the one build,
# velbrant-cli_<version>_<arch>.deb (the tool, its man page and completions: for servers and scripts, without Qt
# Widgets) and velbrant_<version>_<arch>.deb (the window, its desktop entry, icons, metainfo and translations).
set(VELBRANT_PACKAGE_MAINTAINER "The Velbrant developers <velbrant@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velbrant)
set(CPACK_PACKAGE_VENDOR "The Velbrant developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VELBRANT_PACKAGE_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL)
if(TARGET velbrant)
    list(APPEND CPACK_COMPONENTS_ALL window)
endif()
if(TARGET velbrant-cli)
    list(APPEND CPACK_COMPONENTS_ALL cli)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELBRANT_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/velbrant/velbrant")
set(CPACK_DEBIAN_PACKAGE_SOURCE velbrant)
# The libraries come from dpkg-shlibdeps. Qt loads its plugins at run time, which shlibdeps cannot see: TIFF and
# ICNS pictures need the image-format plugins, in both programs; the X11 platform plugin ships in libqt6gui6, which
# the libraries already pull in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins")

# Debian wants the long description in lines that fit 80 columns; the first line is the summary.
set(velbrant_about
    "Velbrant hides short text messages in the lowest bit of the red, green and\n"
    "blue values of a picture's pixels, finds them again when the picture is\n"
    "opened, shows that bit layer and wipes it. It encrypts text with Rijndael\n"
    "(AES), Twofish or Serpent under a password computed from a diary of ticked\n"
    "boxes, so that the same diary gives the same password and the same hidden\n"
    "bits on every installation.\n"
    "\n")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME velbrant)
string(CONCAT CPACK_DEBIAN_WINDOW_DESCRIPTION
    "hide short messages in pictures and encrypt text\n" ${velbrant_about}
    "This package holds the window program velbrant. The command-line tool is in\n"
    "the package velbrant-cli.")
# Qt's own texts (the buttons of a message box, the file dialog) in the user's language, beside the window's; and
# the tool, which reads the same state files, for those who script what they do in the window.
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "qt6-translations-l10n, velbrant-cli")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME velbrant-cli)
string(CONCAT CPACK_DEBIAN_CLI_DESCRIPTION
    "hide short messages in pictures and encrypt text (command-line tool)\n" ${velbrant_about}
    "This package holds the command-line tool velbrant-cli, for scripts and\n"
    "servers: it gives the same passwords, cipher texts and hidden bits as the\n"
    "window program in the package velbrant, and needs no desktop.")

include(CPack)
