#pragma once

#include <cstdint>

namespace ZizidODO {

// Tells the shared font renderer the client size; called before each redraw.
void SetFontViewport(std::int32_t width, std::int32_t height);

}  // namespace ZizidODO
