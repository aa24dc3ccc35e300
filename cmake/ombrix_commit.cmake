# Writes OUTPUT, a header defining OMBRIX_GIT_COMMIT, the short commit of the
# checkout at SOURCE_DIR ("-dirty" when tracked files differ from it) or ""
# outside a checkout of this project, and OMBRIX_VERSION_TEXT, VERSION with the
# commit ("0.8.0 (commit 1a2b3c4d5e6f)"). The file is rewritten only when its
# text changes, so an unchanged commit rebuilds nothing.
# cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... [-DGIT=...] -P ombrix_commit.cmake
set(commit "")
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  # A source tree unpacked inside some other repository is no checkout of ours.
  if(NOT failed AND top)
    get_filename_component(top "${top}" REALPATH)
    get_filename_component(src "${SOURCE_DIR}" REALPATH)
  endif()
  if(NOT failed AND top STREQUAL src)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(failed)
      set(commit "")
    else()
      execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                      OUTPUT_VARIABLE changes ERROR_QUIET)
      if(changes)
        string(APPEND commit "-dirty")
      endif()
    endif()
  endif()
endif()
set(text "${VERSION}")
if(commit)
  string(APPEND text " (commit ${commit})")
endif()
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT
     "#pragma once\n#define OMBRIX_GIT_COMMIT \"${commit}\"\n#define OMBRIX_VERSION_TEXT \"${text}\"\n")
