# The manual page as plain text with CR LF line ends, for the Windows ZIP,
# where no man reads it:
#   cmake -DGROFF=groff -DPAGE=studrec.1 -DTEXT=studrec.txt -P manual_text.cmake
# Plain ASCII without overstrike or escape sequences (grotty -c, then -b -o
# -u drop the bold and underline it would make of them), so that Notepad
# shows it as it is. The text holds no date but the page's own.

set(ENV{LC_ALL} C)
execute_process(COMMAND "${GROFF}" -man -Tascii -P-cbou -ww "${PAGE}"
  OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE} (${status}): ${warnings}")
endif()
# Anything but printable ASCII and line ends would be an escape sequence
# or a byte Notepad shows as something else.
if(text MATCHES "[^\n -~]")
  message(FATAL_ERROR "The rendered ${PAGE} holds more than plain ASCII text")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TEXT}" "${text}")
