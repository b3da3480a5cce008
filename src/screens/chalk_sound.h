// The chalk's scratch while a stroke is drawn, louder for a faster stroke.
#ifndef SCRAWLIX_CHALK_SOUND_H
#define SCRAWLIX_CHALK_SOUND_H

// The pointer moved to world point (x, y) while drawing.
void chalk_sound_pointer(float x, float y);

// Once per main-loop pass: `drawing` while a stroke grows. Sets the scratch's
// level from the pointer's speed since the last pass; silence when the
// pointer rests or the stroke ends.
void chalk_sound_tick(bool drawing);

#endif
