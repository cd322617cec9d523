# The manual page as plain text with CR LF line ends, for the Windows ZIP,
# where no man reads it:
#   cmake -DGROFF=groff -DPAGE=studrec.1 -DTEXT=studrec.txt -P manual_text.cmake
# Plain ASCII without overstrike or escape sequences (grotty -c, then -b -o
# -u drop the bold and underline it would make of them), so that Notepad
# shows it as it is. In their place manual_text.tmac, loaded after the man
# macros themselves (an-old.tmac: an.tmac would load them only at .TH, over
# it), puts bold between double quotes and italic between underscores, and
# no word is hyphenated, so that a quoted text stays whole. The text holds
# no date but the page's own.

# The quotes come from the font macros alone: a font changed inside a line,
# or a \c that joins a macro's words to the next line, would lose them.
file(READ "${PAGE}" source)
if(source MATCHES "\\\\f|\\\\c")
  message(FATAL_ERROR "${PAGE} changes a font with \\f or joins lines with "
    "\\c, which its plain text would show without quotes: use the font "
    "macros (.B, .BR, .BI, ...) alone")
endif()

set(ENV{LC_ALL} C)
execute_process(COMMAND "${GROFF}" -m an-old -rHY=0 -Tascii -P-cbou -ww
    "${CMAKE_CURRENT_LIST_DIR}/manual_text.tmac" "${PAGE}"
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
