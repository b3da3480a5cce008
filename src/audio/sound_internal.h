// The sound layer's internals shared with the test seam (the scrawlix_testing
// library); the build's include check keeps every other file out.
#ifndef SCRAWLIX_SOUND_INTERNAL_H
#define SCRAWLIX_SOUND_INTERNAL_H

#include "sound.h"

namespace sound_layer {

// Called with every effect the game asks for (before volume and device are
// looked at; the chalk loop's level changes too, as Sound::ChalkScratch);
// null in the game.
extern void (*event_hook)(Sound s, int level);

}  // namespace sound_layer

#endif
