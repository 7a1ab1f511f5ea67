# cmake -DSOURCE=in -DDESTINATION=out -P crlf.cmake: writes the text file
# SOURCE to DESTINATION with CR LF line ends.
file(READ ${SOURCE} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${DESTINATION} "${text}")
