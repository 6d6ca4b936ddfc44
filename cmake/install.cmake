# Installation and the Debian package.
#   cmake --install <build> --prefix <dir>   zop, its man page and the sample issue
#   cpack -G DEB                             (from the build directory) zop_<version>_<arch>.deb
include(GNUInstallDirs)

install(TARGETS zop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/doc/zop.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/issue/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zop/issue)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zop)
set(CPACK_PACKAGE_VENDOR "Pelvane Reader Works")
set(CPACK_PACKAGE_CONTACT "Mara Tennhold <mara.tennhold@pelvane-works.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "reader of issue 7 of the text-mode disk magazine Zantrel Oskin Pelvane")
set(CPACK_PACKAGE_DESCRIPTION
    "ZOP shows the animated title, the editorial, the menu and the articles of issue 7 of\n\
the 1993 disk magazine Zantrel Oskin Pelvane on an 80x25 terminal, with the PC's\n\
code page 437 glyphs and colours, and prints a page or a whole article.\n\
The sample issue is installed in /usr/share/zop/issue.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pelvane-works.example/zop")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies are the shared libraries zop links, as dpkg-shlibdeps (from
# dpkg-dev) finds them; without that tool, the packages of the libraries it links.
find_program(ZOP_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZOP_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libncursesw6, libtinfo6")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
