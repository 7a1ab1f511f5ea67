# The release build's hardening, as Debian's dpkg-buildflags gives it:
# fortified library calls, stack protector, and a read-only relocation table
# bound at start (RELRO, BIND_NOW). Position-independent code is g++'s
# default on Debian already.
#
# The build is reproducible: the same sources and SOURCE_DATE_EPOCH (which
# g++ takes for __DATE__, the banner's date) give the same bytes wherever
# the checkout and the build tree are, since no path of either may reach
# the binary.
if(NOT WIN32 AND NOT STUDENT_RECORDS_SANITIZE)
  add_compile_options(
    "$<$<CONFIG:Release>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    "$<$<CONFIG:Release>:-fstack-protector-strong>"
    "$<$<CONFIG:Release>:-Wformat;-Werror=format-security>")
  add_link_options("$<$<CONFIG:Release>:LINKER:-z,relro;LINKER:-z,now>")
endif()
add_compile_options(
  "$<$<CONFIG:Release>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
  "$<$<CONFIG:Release>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
