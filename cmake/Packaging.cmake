# Install rules, the Debian package (cpack -G DEB) and the tests of what gets
# installed and documented. Included at the end of the top CMakeLists.txt, so
# every program target is known here.
include(GNUInstallDirs)

set(QUORVEX_PROGRAMS quorvex)
if(TARGET quorvex-report)
  list(APPEND QUORVEX_PROGRAMS quorvex-report)
endif()

install(TARGETS ${QUORVEX_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Man pages go in gzipped, as Debian wants them; the copies are made at build
# time (gzip -n: no name or time stamp, so the same page gives the same bytes).
find_program(QUORVEX_GZIP gzip)
set(QUORVEX_MAN_PAGES)
foreach(program IN LISTS QUORVEX_PROGRAMS)
  set(page ${CMAKE_SOURCE_DIR}/man/${program}.1)
  if(QUORVEX_GZIP)
    set(zipped ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(OUTPUT ${zipped}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${QUORVEX_GZIP} -9 -n -c ${page} > ${zipped}
      DEPENDS ${page}
      COMMENT "Compressing the man page ${program}.1"
      VERBATIM)
    list(APPEND QUORVEX_MAN_PAGES ${zipped})
  else()
    list(APPEND QUORVEX_MAN_PAGES ${page})
  endif()
endforeach()
add_custom_target(man_pages ALL DEPENDS ${QUORVEX_MAN_PAGES})
install(FILES ${QUORVEX_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The pandas loader that docs/pandas.md shows, for the man page to point to.
install(FILES ${CMAKE_SOURCE_DIR}/docs/load_tables.py DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The Debian package: both programs, their man pages and the copyright file,
# with Depends worked out by dpkg-shlibdeps from what the binaries link.
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VENDOR "the quorvex developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "quorvex maintainers <maintainers@users.noreply.c-seed-4ae61c01.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "condense directories of SAT solver logs into CSV tables and reports")
set(CPACK_PACKAGE_DESCRIPTION
  "quorvex reads a directory of SAT solver, simplifier or model-checker logs,\n\
one log per benchmark, and writes one CSV table per requested mode into it:\n\
solve times and verdicts, search statistics, model-checker runs,\n\
simplifier reductions and the list of CNF files.\n\
quorvex-report compares campaigns of solver runs: a table of runs, a\n\
summary with PAR-2 scores and the virtual best solver, cactus and\n\
scatter plots and a self-contained HTML page.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# quorvex-report draws its plots with gnuplot; the pandas loader needs pandas.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-nox | gnuplot")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-pandas")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

if(QUORVEX_TESTS)
  set(docs_tests ${CMAKE_SOURCE_DIR}/tests/docs)
  set(report_bin "")
  if(TARGET quorvex-report)
    set(report_bin $<TARGET_FILE:quorvex-report>)
  endif()

  # Both man pages format without a single warning.
  add_test(NAME docs.man_pages_format
    COMMAND sh ${docs_tests}/man_format.sh ${CMAKE_SOURCE_DIR}/man/quorvex.1 ${CMAKE_SOURCE_DIR}/man/quorvex-report.1)
  set_tests_properties(docs.man_pages_format PROPERTIES SKIP_RETURN_CODE 77)

  # The man pages and docs/quorvex-tables.md name every option the programs take and
  # every column the tables have, as the programs really print and write them.
  add_test(NAME docs.match_programs
    COMMAND /usr/bin/python3 ${docs_tests}/match_programs.py ${CMAKE_SOURCE_DIR}
            $<TARGET_FILE:quorvex> "${report_bin}" ${PROJECT_VERSION})

  # The pandas loader of docs/pandas.md and the read_csv examples of the README
  # and the man page, run as they stand on the sample campaign's tables.
  add_test(NAME docs.pandas_loader
    COMMAND /usr/bin/python3 ${docs_tests}/pandas_loader.py ${CMAKE_SOURCE_DIR} $<TARGET_FILE:quorvex>)
  set_tests_properties(docs.pandas_loader PROPERTIES SKIP_RETURN_CODE 77)

  # The README's commands, run as written, and the demo script the demo target runs.
  if(TARGET quorvex-report)
    add_test(NAME docs.readme_commands
      COMMAND /usr/bin/python3 ${docs_tests}/readme_commands.py ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
              $<TARGET_FILE:quorvex> $<TARGET_FILE:quorvex-report>)
  endif()

  # cmake --install under a fresh prefix puts exactly the expected files there.
  add_test(NAME packaging.install_prefix
    COMMAND sh ${docs_tests}/install_prefix.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
            "${QUORVEX_PROGRAMS}")
endif()
