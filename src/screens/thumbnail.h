// The level thumbnail: the frame in the renderer's buffer, sampled down to
// thumb_size x thumb_size for the slot writer (slotfile.h). The editor takes
// it from the frame it showed last, tools/levelgen from a frame drawn
// for it.
#ifndef SCRAWLIX_THUMBNAIL_H
#define SCRAWLIX_THUMBNAIL_H

#include "slotfile.h"

const int thumb_size = 256;

// The width x height frame (the shell's globals) read back and sampled to
// thumb_size x thumb_size by nearest pixel, bottom row first; no pixels
// before the window has a size.
Thumbnail capture_thumbnail();

#endif
