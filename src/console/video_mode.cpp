/*
 * Reads the current mode through interrupt 10h, keeping only AL.
 */
#include "console/bios_text.h"
#include "console/bios_video_call.h"

namespace console {

int get_video_mode() {
  return bios_video::call(bios_video::get_video_mode).al();
}

}  // namespace console
