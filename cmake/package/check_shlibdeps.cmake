# Read by cpack before it builds the package (CPACK_PROJECT_CONFIG_FILE). The
# package's Depends come from dpkg-shlibdeps alone; without it cpack would
# quietly leave them out, so the package is refused instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(ZOP_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT ZOP_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "The package's dependencies come from dpkg-shlibdeps, which is missing: "
                        "install dpkg-dev (apt-get install dpkg-dev).")
  endif()
endif()
