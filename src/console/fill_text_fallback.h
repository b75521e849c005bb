// Fill texts for when the heap has no room: make_fill_string hands out these
// static texts instead, and heap_release leaves them alone.
#pragma once

namespace console {

// Whether `block` is one of make_fill_string's static fallback texts.
bool is_fallback_fill_text(const void* block);

}  // namespace console
