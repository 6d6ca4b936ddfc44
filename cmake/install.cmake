# Installation and the Debian package.
#   cmake --install <build> --prefix <dir>   zop, its man page, the sample issue,
#                                            the copyright file and the changelog
#   make deb                                 the hardened package (cmake/make_deb.sh)
include(GNUInstallDirs)

set(ZOP_MAINTAINER "Mara Tennhold <mara.tennhold@pelvane-works.example>")

# The release date in the changelog's form, "Tue, 22 Dec 2026 00:00:00 +0000",
# as date(1) of coreutils writes it.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d ${ZOP_RELEASE_DATE}
  OUTPUT_VARIABLE ZOP_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE dated)
if(NOT dated EQUAL 0 OR NOT ZOP_RELEASE_DATE MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  message(FATAL_ERROR "ZOP_RELEASE_DATE is not a date YYYY-MM-DD: ${ZOP_RELEASE_DATE}")
endif()

# The man page and the changelog carry the version and the release date;
# both are installed compressed, as gzip -9n makes them (no name, no time).
find_program(ZOP_GZIP gzip REQUIRED)
set(ZOP_GENERATED_DOCS ${CMAKE_CURRENT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/doc/zop.1.in ${ZOP_GENERATED_DOCS}/zop.1 @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/package/changelog.in ${ZOP_GENERATED_DOCS}/changelog
  @ONLY)
foreach(document zop.1 changelog)
  add_custom_command(OUTPUT ${ZOP_GENERATED_DOCS}/${document}.gz
    COMMAND ${ZOP_GZIP} -9n -c ${document} > ${document}.gz
    DEPENDS ${ZOP_GENERATED_DOCS}/${document}
    WORKING_DIRECTORY ${ZOP_GENERATED_DOCS}
    VERBATIM)
  list(APPEND ZOP_COMPRESSED_DOCS ${ZOP_GENERATED_DOCS}/${document}.gz)
endforeach()
add_custom_target(zop_docs ALL DEPENDS ${ZOP_COMPRESSED_DOCS})

install(TARGETS zop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) also drops the compiler's note in
# .comment and any .note section, as Debian's dh_strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:zop>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${ZOP_GENERATED_DOCS}/zop.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/issue/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zop/issue)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/cmake/package/copyright ${ZOP_GENERATED_DOCS}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zop)
set(CPACK_PACKAGE_VENDOR "Pelvane Reader Works")
set(CPACK_PACKAGE_CONTACT "${ZOP_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "reader of issue 7 of the text-mode disk magazine Zantrel Oskin Pelvane")
set(CPACK_PACKAGE_DESCRIPTION
    "ZOP shows the animated title, the editorial, the menu and the articles of\n\
issue 7 of the 1993 disk magazine Zantrel Oskin Pelvane on an 80x25\n\
terminal, with the PC's code page 437 glyphs and colours, and prints a page\n\
or a whole article.\n\
The sample issue is installed in /usr/share/zop/issue.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZOP_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pelvane-works.example/zop")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies are the shared libraries zop links, as dpkg-shlibdeps (from
# dpkg-dev) finds them; cpack stops where that tool is missing. Besides them,
# the package of the libarchive that zop loads to read an archive
# (terminal/issue/archive_library.h), at least the version it was built with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libarchive13 (>= ${LIBARCHIVE_VERSION})")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/package/check_shlibdeps.cmake)
# The package holds the program stripped; its debugging information stays in
# the build directory.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
