# The packages CPack makes from the install rules, CPack included once for
# all: the settings of every package, the Debian package of the system
# layout and the Windows zip of the portable one.

set(CPACK_PACKAGE_NAME drayvane31)
set(CPACK_PACKAGE_VENDOR "The Drayvane 31 developers")
set(CPACK_PACKAGE_CONTACT
  "Drayvane 31 maintainers <maintainers@users.noreply.c-seed-e087c0c8.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ship-design and space-battle game")
set(CPACK_PACKAGE_DESCRIPTION "A single-player game for a 1024 x 768 screen, mouse and keyboard.
Type a grid size, design two ships cell by cell from two palettes of a
hundred items, and send them into battle for credits. Five slots keep
the designs, in the player's home folder.")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# Folders in a package are 0755, whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(DRAYVANE_INSTALL_LAYOUT STREQUAL "system")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DRAYVANE_HOMEPAGE})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # SDL draws through OpenGL when it finds the library, which it loads itself;
  # without it the game draws in software.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libgl1)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
elseif(WIN32)
  # drayvane31-<version>-win64.zip: a folder of that name holding
  # drayvane31.exe, IronholdArt/, README.txt, LICENSE.txt and, in licenses/,
  # the licences of the libraries built into the program.
  install(FILES ${PROJECT_SOURCE_DIR}/src/windows/README.txt DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES ${PROJECT_SOURCE_DIR}/licenses/SDL2.txt ${PROJECT_SOURCE_DIR}/licenses/libpng.txt
    ${PROJECT_SOURCE_DIR}/licenses/zlib.txt DESTINATION licenses)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME drayvane31-${PROJECT_VERSION}-win64)
  set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
endif()

include(CPack)
