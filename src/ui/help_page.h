// The two help pages: credits, then the key chart.
#pragma once

namespace ui {

void show_help();

}  // namespace ui
