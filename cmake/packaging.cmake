# The Debian package: cpack -G DEB in the build directory gives velbrant_<version>_<arch>.deb.
set(VELBRANT_PACKAGE_MAINTAINER "The Velbrant developers <velbrant@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velbrant)
set(CPACK_PACKAGE_VENDOR "The Velbrant developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VELBRANT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hide short messages in pictures and encrypt text")
# Debian wants the long description in lines that fit 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Velbrant hides short text messages in the lowest bit of the red, green and\n"
    "blue values of a picture's pixels, finds them again when the picture is\n"
    "opened, shows that bit layer and wipes it. It encrypts text with Rijndael\n"
    "(AES), Twofish or Serpent under a password computed from a diary of ticked\n"
    "boxes, so that the same diary gives the same password and the same hidden\n"
    "bits on every installation.\n"
    "\n"
    "The package holds the window program velbrant and the command-line tool\n"
    "velbrant-cli.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELBRANT_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/velbrant/velbrant")
# The libraries come from dpkg-shlibdeps. Qt loads its plugins at run time, which shlibdeps cannot see: TIFF and
# ICNS pictures need the image-format plugins; the X11 platform plugin ships in libqt6gui6, which the libraries
# already pull in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins")
# Qt's own texts (the buttons of a message box, the file dialog) in the user's language, beside the window's.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

include(CPack)
