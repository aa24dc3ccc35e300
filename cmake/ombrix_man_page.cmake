# Writes OUT, a gzip-compressed manual page for PROGRAM made from its --help
# text, so that the page always lists the options the program has.
# cmake -DPROGRAM=... -DNAME=... -DSUMMARY=... -DVERSION=... -DGZIP=... -DOUT=... -P ombrix_man_page.cmake
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${failed}")
endif()
# Taken literally by roff: backslashes escaped, no line read as a request.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "\n${help}")
string(TOUPPER "${NAME}" title)
file(WRITE "${OUT}.roff"
     ".TH ${title} 1 \"\" \"${NAME} ${VERSION}\" \"User Commands\"\n"
     ".SH NAME\n${NAME} \\- ${SUMMARY}\n"
     ".SH DESCRIPTION\n.nf${help}.fi\n"
     ".SH SEE ALSO\nREADME.md (English) and README.ja.md (Japanese) in /usr/share/doc/ombrix.\n")
execute_process(COMMAND "${GZIP}" -9n -c "${OUT}.roff" OUTPUT_FILE "${OUT}" RESULT_VARIABLE failed)
file(REMOVE "${OUT}.roff")
if(failed)
  message(FATAL_ERROR "gzip failed: ${failed}")
endif()
