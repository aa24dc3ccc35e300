#pragma once

namespace ombrix {

// The console shows what the program prints as UTF-8 (Windows: its output
// code page; elsewhere the terminal already does).
void UseUtf8Console();

}  // namespace ombrix
