// The register panel inside the calculator window.
#pragma once

namespace ui {

void draw_panel();

}  // namespace ui
