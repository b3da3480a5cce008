// Level slot dialog (screen state 4): picks one of the eight level slots for
// the editor to load from or save into.
#ifndef SCRAWLIX_FILEDIALOG_H_
#define SCRAWLIX_FILEDIALOG_H_

#include "session.h"

// The dialog takes its errand from the session (session.h): the mode the
// editor opened it in and whether the editor's level holds unsaved work
// (loading over it then asks for a second press). Leaving, it puts its
// answer there: the slot accepted (dialog_slot, -1 after Esc) and, when
// accepted, the slot "start game" plays (chosen_slot).

// Inspection, for tests: the mode of the dialog opened last, and
// "levels/level%d.lvl" of the selected slot, or null after Esc (and before
// the dialog was ever opened). Valid until the next call.
FileDialogMode fdlg_get_mode();
const char *fdlg_get_fname();

// Inspection, for tests and benchmarks: the selected slot (-1 after Esc),
// and what the last scan found in slot i.
int fdlg_selected();
bool fdlg_slot_used(int i);
// A file is in slot i but it does not load as a level.
bool fdlg_slot_damaged(int i);
unsigned int fdlg_slot_texture(int i);
// Thumbnails of the open dialog still to be shown: after the dialog's first
// frame one is decoded in a pass and made a texture in the next (no pass
// that draws the whole picture decodes one).
int fdlg_thumbnails_pending();
// Times the whole picture (all but the message) was drawn since the start.
unsigned long fdlg_pictures_drawn();

bool fdlg_init();
void fdlg_start();
void fdlg_stop();

#endif
