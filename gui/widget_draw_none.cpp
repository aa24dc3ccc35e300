// Drawing without a renderer library in the build: widgets draw nothing.
#include "gui/widget.h"
#include "gui/widget_draw.h"

namespace ZizidODO {

void Text::Draw() {}
void PushButton::Draw() {}
void CheckBox::Draw() {}
void SetFontViewport(std::int32_t, std::int32_t) {}

}  // namespace ZizidODO
