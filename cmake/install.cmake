# What users start and read, beside the program and installed with it.
#
# Linux: the command users type, bin/student_records, is a launcher that
# runs the program under luit on a terminal that is not GBK (most are UTF-8)
# and starts it directly otherwise; the program itself is installed in
# libexec. In the build tree the launcher is run_student_records, beside the
# program. Manual pages in English and Chinese; the licence, in Debian's
# machine-readable form, the changelog and the README in
# share/doc/student-records, compressed as Debian wants them.
#
# Windows: bin/ holds student_records.exe and run_student_records.cmd, which
# switches the console to code page 936 for the run and back after it; the
# manual pages are in doc/, as written and, where groff is at hand, as UTF-8
# text that any editor shows. The licence, the README and the changelog are
# at the top, as .txt files with CR LF line ends, as Notepad wants them.

include(GNUInstallDirs)

if(WIN32)
  set(launcher_name run_student_records.cmd)
  # The .cmd's help has Chinese lines, which cmd reads in code page 936:
  # the file is written in GBK.
  configure_file(launch/run_student_records.cmd.in ${launcher_name}.utf-8
    @ONLY NEWLINE_STYLE CRLF)
  find_program(ICONV_EXECUTABLE iconv)
  if(NOT ICONV_EXECUTABLE)
    message(FATAL_ERROR "iconv not found: it writes the .cmd launcher in GBK")
  endif()
  execute_process(
    COMMAND ${ICONV_EXECUTABLE} -f UTF-8 -t GBK
    INPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/${launcher_name}.utf-8
    OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/${launcher_name}
    RESULT_VARIABLE iconv_status)
  if(NOT iconv_status EQUAL 0)
    message(FATAL_ERROR "iconv could not write ${launcher_name} in GBK")
  endif()
  install(TARGETS student_records RUNTIME DESTINATION bin)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${launcher_name} DESTINATION bin)
  install(FILES doc/student_records.1 DESTINATION doc)
  install(FILES doc/zh_CN/student_records.1 DESTINATION doc/zh_CN)
  set(crlf_texts "")
  foreach(text LICENSE README.md CHANGELOG.md)
    get_filename_component(name ${text} NAME_WE)
    set(crlf_text ${CMAKE_CURRENT_BINARY_DIR}/texts/${name}.txt)
    add_custom_command(OUTPUT ${crlf_text}
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/${text}
              -DDESTINATION=${crlf_text}
              -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/crlf.cmake
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${text}
              ${CMAKE_CURRENT_SOURCE_DIR}/cmake/crlf.cmake
      VERBATIM)
    list(APPEND crlf_texts ${crlf_text})
    install(FILES ${crlf_text} DESTINATION .)
  endforeach()
  add_custom_target(crlf_texts ALL DEPENDS ${crlf_texts})
  find_program(GROFF_EXECUTABLE groff)
  if(GROFF_EXECUTABLE)
    set(man_texts "")
    foreach(page student_records zh_CN/student_records)
      set(text ${CMAKE_CURRENT_BINARY_DIR}/doc/${page}.txt)
      get_filename_component(text_dir ${text} DIRECTORY)
      get_filename_component(destination doc/${page} DIRECTORY)
      # One long page (-rcR=1), 78 columns, no bold or underline; CR LF.
      add_custom_command(OUTPUT ${text}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${text_dir}
        COMMAND ${GROFF_EXECUTABLE} -k -man -Tutf8 -P-cbou -rcR=1 -rLL=78n
                ${CMAKE_CURRENT_SOURCE_DIR}/doc/${page}.1 > ${text}.lf
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${text}.lf -DDESTINATION=${text}
                -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/crlf.cmake
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/${page}.1
                ${CMAKE_CURRENT_SOURCE_DIR}/cmake/crlf.cmake
        VERBATIM)
      list(APPEND man_texts ${text})
      install(FILES ${text} DESTINATION ${destination})
    endforeach()
    add_custom_target(man_texts ALL DEPENDS ${man_texts})
  else()
    message(STATUS "groff not found: the zip holds the manual pages as roff only")
  endif()
else()
  set(program_dir ${CMAKE_INSTALL_LIBEXECDIR}/student_records)
  # The launcher finds the program from its own place.
  set(LAUNCHER_PROGRAM student_records)
  configure_file(launch/student_records.in run_student_records @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(RELATIVE_PATH LAUNCHER_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
    ${CMAKE_INSTALL_FULL_LIBEXECDIR}/student_records/student_records)
  configure_file(launch/student_records.in launch/student_records @ONLY)
  install(TARGETS student_records RUNTIME DESTINATION ${program_dir})
  install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/launch/student_records
    DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Compressed, as Debian installs manual pages.
  find_program(GZIP_EXECUTABLE gzip)
  set(man_pages "")
  foreach(page student_records zh_CN/student_records)
    get_filename_component(language doc/${page} DIRECTORY)
    string(REGEX REPLACE "^doc/?" "" language "${language}")
    set(destination ${CMAKE_INSTALL_MANDIR}/${language}/man1)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/doc/${page}.1)
    if(GZIP_EXECUTABLE)
      set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1.gz)
      get_filename_component(compressed_dir ${compressed} DIRECTORY)
      add_custom_command(OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_dir}
        COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${source} > ${compressed}
        DEPENDS ${source}
        VERBATIM)
      list(APPEND man_pages ${compressed})
      install(FILES ${compressed} DESTINATION ${destination})
    else()
      install(FILES ${source} DESTINATION ${destination})
    endif()
  endforeach()
  if(man_pages)
    add_custom_target(man_pages ALL DEPENDS ${man_pages})
  endif()
  set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/student-records)
  install(FILES packaging/copyright DESTINATION ${doc_dir})
  configure_file(packaging/changelog.in doc/changelog @ONLY)
  set(docs "")
  foreach(doc ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
              ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
    get_filename_component(name ${doc} NAME)
    if(GZIP_EXECUTABLE)
      set(compressed ${CMAKE_CURRENT_BINARY_DIR}/doc/${name}.gz)
      add_custom_command(OUTPUT ${compressed}
        COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${doc} > ${compressed}
        DEPENDS ${doc}
        VERBATIM)
      list(APPEND docs ${compressed})
      install(FILES ${compressed} DESTINATION ${doc_dir})
    else()
      install(FILES ${doc} DESTINATION ${doc_dir})
    endif()
  endforeach()
  if(docs)
    add_custom_target(docs ALL DEPENDS ${docs})
  endif()
endif()
