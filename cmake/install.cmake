# What users start and read, beside the program and installed with it.
#
# Linux: the command users type, bin/student_records, is the program
# itself, which speaks to the terminal in its own encoding. Manual pages in
# English and Chinese; the licence, in Debian's machine-readable form, the
# changelog and the README in share/doc/student-records, compressed as
# Debian wants them.
#
# Windows: bin/ holds student_records.exe, which speaks to the console in
# its characters, whatever its code page; the manual pages are in doc/, as
# written and, where groff is at hand, as UTF-8 text that any editor shows.
# The licence, the README and the changelog are at the top, as .txt files
# with CR LF line ends, as Notepad wants them.

include(GNUInstallDirs)

if(WIN32)
  install(TARGETS student_records RUNTIME DESTINATION bin)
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
  install(TARGETS student_records RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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
