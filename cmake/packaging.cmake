# Packages of what `cmake --install` puts in place: a Debian package from the
# Linux build, a zip holding the .exe from the Windows build.
#   cpack --preset release      (or: cd <build dir> && cpack)
#   cpack --preset windows
# The packages land in <build dir>/packages.

set(STUDENT_RECORDS_PACKAGE_CONTACT
  "student_records maintainers <student-records@example.org>"
  CACHE STRING "Maintainer named in the packages")

set(CPACK_PACKAGE_NAME student-records)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "student_records")
set(CPACK_PACKAGE_CONTACT "${STUDENT_RECORDS_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "console program that keeps a table of student records")
set(CPACK_PACKAGE_DESCRIPTION
  "A teacher's table of student records (number, name, age, sex, birthday,
address, phone, score) kept at a console, in Simplified Chinese. Records are
typed, changed, deleted, searched by any field and listed as a table for an
80-column terminal; the saved command writes that table to backup.txt, and
the backup command backs the records up to students.csv and restores them
from it in a later run, a file a spreadsheet can open.
All texts are GBK, in files and on pipes; on a terminal the program shows
them in the terminal's own encoding, UTF-8 or GBK.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # The .exe is linked statically, so it is all a Windows user needs.
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  # Debian's names for the parts of the package file name.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The compilers' names in the .comment section are of no use in a
  # package, and Debian strips them.
  if(CMAKE_OBJCOPY)
    add_custom_command(TARGET student_records POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
              $<TARGET_FILE:student_records>
      VERBATIM)
  endif()
  find_program(DPKG_SHLIBDEPS_EXECUTABLE dpkg-shlibdeps)
  if(DPKG_SHLIBDEPS_EXECUTABLE)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    # The program uses the C and C++ runtime libraries and nothing else.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  endif()
endif()

include(CPack)
