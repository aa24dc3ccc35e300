# The golden tables as a header of string constants, so that the tests carry
# them on every platform (also under Wine, where the source tree may not be
# reachable by its path).
set(golden_dir ${CMAKE_SOURCE_DIR}/tests/golden)
set(golden_header ${CMAKE_BINARY_DIR}/generated/golden_tables_data.h)
set(golden_text "#pragma once\n// Generated from tests/golden/*.txt by tests/golden/golden_tables.cmake.\n")
foreach(table press_patterns char_table romaji_table format_characters)
  file(READ ${golden_dir}/${table}.txt content)
  string(APPEND golden_text "inline constexpr const char kGolden_${table}[] = R\"golden(${content})golden\";\n")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${golden_dir}/${table}.txt)
endforeach()
file(CONFIGURE OUTPUT ${golden_header} CONTENT "${golden_text}" @ONLY)
