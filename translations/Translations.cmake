# The translation catalogues: translations/quorvane_<language>.ts, kept up to date from the
# sources by `cmake --build --preset dev --target update_translations` (lupdate) and compiled by
# lrelease into the shell library's resources at every build, so the program, its tests and a run
# from the build folder read the same catalogues and nothing has to be found on disk at run time.
# English is the source language and has no catalogue.
set(QUORVANE_LANGUAGES de fr es pt_BR ja)

set(QUORVANE_TS_FILES)
foreach(language IN LISTS QUORVANE_LANGUAGES)
  list(APPEND QUORVANE_TS_FILES ${CMAKE_SOURCE_DIR}/translations/quorvane_${language}.ts)
endforeach()

# Every source that can hold a text the user reads. The simulator and the demo service speak for
# Vercel: their texts are the service's own, never translated.
file(GLOB_RECURSE QUORVANE_TRANSLATED_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
list(FILTER QUORVANE_TRANSLATED_SOURCES EXCLUDE REGEX "/src/(simulator|demo)/")

# No source locations in the catalogues: line numbers would change them at every edit.
set(QUORVANE_LUPDATE_OPTIONS -locations none -no-ui-lines)

qt_add_translations(quorvane_shell
  TS_FILES ${QUORVANE_TS_FILES}
  SOURCES ${QUORVANE_TRANSLATED_SOURCES}
  INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/src
  RESOURCE_PREFIX /quorvane/translations
  LUPDATE_OPTIONS ${QUORVANE_LUPDATE_OPTIONS}
  LRELEASE_OPTIONS -silent)

# The same sources as lupdate's list file, for the catalogue check in CTest.
set(lines "-I${CMAKE_SOURCE_DIR}/src")
foreach(source IN LISTS QUORVANE_TRANSLATED_SOURCES)
  string(APPEND lines "\n${source}")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/translated-sources.lst "${lines}\n")
