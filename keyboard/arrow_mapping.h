#pragma once

namespace ombrix {

// What the host's arrow keys stand for in DIRECT mode: the cursor keys, the
// numeric pad's 8/2/4/6, or the numeric pad with diagonals (two arrows held
// together make 7/9/1/3).
enum class ArrowMapping { Cursor, Numpad, Diagonal };

}  // namespace ombrix
