# Copies IN to OUT as a Windows text file: CR LF line ends and a UTF-8 byte
# order mark, so that Notepad on every supported Windows shows the Japanese text.
# cmake -DIN=... -DOUT=... -P ombrix_windows_text.cmake
file(READ "${IN}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
file(WRITE "${OUT}" "${bom}${text}")
