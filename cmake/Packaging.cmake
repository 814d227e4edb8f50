# SPDX-License-Identifier: GPL-3.0-or-later
# Installation rules and the Debian packages built by `cpack -G DEB` from the normal build.
#
# The packages are CPack components, one Debian package each (CPACK_DEB_COMPONENT_INSTALL):
# `necksim` (the program, desktop entry, icons, manual page, guides) and, where the Python module
# is built, `python3-necksim` (component `python`). To add a package:
#   1. install its files with `COMPONENT <component>`;
#   2. call necksim_debian_package(<component> "summary line" "description" [PACKAGE <name>])
#      below, which gives it its own copyright file and changelog, as every Debian package needs;
#   3. set CPACK_DEBIAN_<COMPONENT>_PACKAGE_DEPENDS (and the like) as it needs.
# tests/packaging/lintian.sh runs lintian over every package built: keep it clean.

set(NECKSIM_PACKAGE_MAINTAINER
    "necksim maintainers <maintainers@users.noreply.c-seed-f6f179e1.example>"
    CACHE STRING "Maintainer field of the Debian packages: Name <address>")
set(NECKSIM_PACKAGE_HOMEPAGE "" CACHE STRING "Homepage field of the Debian packages (none if empty)")

# The main package's contents.
install(FILES data/necksim.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/icons/necksim.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES data/icons/hicolor/${size}x${size}/apps/necksim.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
file(GLOB NECKSIM_GUIDES ${CMAKE_SOURCE_DIR}/docs/guide*.md ${CMAKE_SOURCE_DIR}/docs/verification*.md)
install(FILES ${NECKSIM_GUIDES} CITATION.cff DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR} OPTIONAL)
# The JSON schemas of the files the program reads and writes, which the guide and the manual page
# name (/usr/share/doc/necksim/schema).
install(DIRECTORY docs/schema DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Compressed with `gzip -n` (no name or time stamp) so that the package is reproducible.
find_program(NECKSIM_GZIP gzip REQUIRED)
function(necksim_gzip source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${NECKSIM_GZIP} -9 -n -c ${source} > ${output}
                     DEPENDS ${source} VERBATIM)
endfunction()

set(VERSION ${PROJECT_VERSION})
configure_file(data/necksim.1 ${CMAKE_BINARY_DIR}/necksim.1 @ONLY)
necksim_gzip(${CMAKE_BINARY_DIR}/necksim.1 ${CMAKE_BINARY_DIR}/necksim.1.gz)
necksim_gzip(${CMAKE_SOURCE_DIR}/data/debian/changelog ${CMAKE_BINARY_DIR}/debian-changelog.gz)
necksim_gzip(${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_BINARY_DIR}/CHANGELOG.md.gz)
add_custom_target(necksim_compressed_docs ALL
                  DEPENDS ${CMAKE_BINARY_DIR}/necksim.1.gz ${CMAKE_BINARY_DIR}/debian-changelog.gz
                          ${CMAKE_BINARY_DIR}/CHANGELOG.md.gz)
install(FILES ${CMAKE_BINARY_DIR}/necksim.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/CHANGELOG.md.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_COMPONENTS_ALL "")
# necksim_debian_package(COMPONENT SUMMARY DESCRIPTION [PACKAGE name]): one Debian package (named
# COMPONENT unless PACKAGE says otherwise) of what is installed with COMPONENT, with the copyright
# file and the Debian changelog in its /usr/share/doc/<package>.
function(necksim_debian_package component summary description)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "PACKAGE" "")
  set(package ${component})
  if(arg_PACKAGE)
    set(package ${arg_PACKAGE})
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  install(FILES ${CMAKE_BINARY_DIR}/debian-changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} RENAME changelog.gz
          COMPONENT ${component})
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package} PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_FILE_NAME DEB-DEFAULT PARENT_SCOPE)
  set(CPACK_COMPONENT_${upper}_DESCRIPTION "${summary}\n${description}" PARENT_SCOPE)
  set(CPACK_COMPONENTS_ALL ${CPACK_COMPONENTS_ALL} ${component} PARENT_SCOPE)
endfunction()

# Debian's extended description: lines of at most 80 characters, a lone "." for a blank line.
necksim_debian_package(necksim "simulator of neck formation in a uniaxial tension test"
"An interactive simulator of a tension test of a slightly non-uniform
cylindrical specimen: neck formation, stress relaxation and the
strain-rate sensitivity m, Young's modulus E and the relaxation
coefficient A, in exact extended-precision arithmetic.
.
It also runs without a window, for scripts and parameter studies.")
set(CPACK_DEBIAN_NECKSIM_PACKAGE_SECTION science)
set(CPACK_DEBIAN_NECKSIM_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_NECKSIM_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core")
set(CPACK_DEBIAN_NECKSIM_DEBUGINFO_PACKAGE ON)

# The Python package, where it is built (its files are installed with COMPONENT python).
if(TARGET necksim_python)
  necksim_debian_package(python "Python 3 interface to the necksim tension test simulator"
"The necksim Python package: boards, presses and run records of the
necksim simulator as Python objects, results as pandas data frames and
parameter sweeps on local threads. Its results equal those of the
necksim program, bit for bit." PACKAGE python3-necksim)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= 3.11), python3 (<< 3.12), python3-numpy, python3-pandas")
  # Calibration needs SciPy (its sampler emcee), the plots Matplotlib, cluster sweeps Dask.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS
      "python3-scipy, python3-emcee, python3-matplotlib, python3-distributed")
  set(CPACK_DEBIAN_PYTHON_DEBUGINFO_PACKAGE ON)
  # The package's commands, necksim-calibrate and necksim-sensitivity, have their manual pages.
  foreach(page necksim-calibrate necksim-sensitivity)
    configure_file(data/${page}.1 ${CMAKE_BINARY_DIR}/${page}.1 @ONLY)
    necksim_gzip(${CMAKE_BINARY_DIR}/${page}.1 ${CMAKE_BINARY_DIR}/${page}.1.gz)
    install(FILES ${CMAKE_BINARY_DIR}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT python)
  endforeach()
  add_custom_target(necksim_calibrate_man ALL DEPENDS ${CMAKE_BINARY_DIR}/necksim-calibrate.1.gz
                                                      ${CMAKE_BINARY_DIR}/necksim-sensitivity.1.gz)
  # The guide's example scripts, for the Python package they use
  # (/usr/share/doc/python3-necksim/examples).
  install(DIRECTORY docs/examples DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-necksim
          COMPONENT python)
endif()

set(CPACK_PACKAGE_NAME necksim)
set(CPACK_PACKAGE_VENDOR "necksim developers")
set(CPACK_PACKAGE_CONTACT "${NECKSIM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NECKSIM_PACKAGE_MAINTAINER}")
if(NECKSIM_PACKAGE_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${NECKSIM_PACKAGE_HOMEPAGE}")
endif()
# Each package has its own synopsis (the first line of its component description). CPack would
# put a project-wide summary in front of every one of them, unless it is left at CPack's default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# The debug-symbols package (necksim-dbgsym, .ddeb) takes the symbols and strips the binaries.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebugSymbolsPackage.cmake)
set(CPACK_GENERATOR DEB)
include(CPack)
