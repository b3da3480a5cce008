// Level slot dialog (screen state 4): picks one of the eight level slots for
// the editor to load from or save into.
#ifndef SCRAWLIX_FILEDIALOG_H_
#define SCRAWLIX_FILEDIALOG_H_

enum FileDialogMode { FDLG_LOAD = 0, FDLG_SAVE = 1 };

void fdlg_set_mode(FileDialogMode fdlg_mode);
// Whether the editor's level holds unsaved work: loading over it then asks
// for a second press.
void fdlg_set_unsaved_changes(bool unsaved);
FileDialogMode fdlg_get_mode();
// "levels/level%d.lvl" of the slot chosen last, or null when the dialog was
// never accepted (or left with Esc). Valid until the next call.
const char *fdlg_get_fname();
// "levels/level%d.lvl" of the slot last accepted with Enter (loaded or saved
// by the editor; leaving the dialog with Esc keeps it), or null when none
// was. This is the level "start game" plays. Valid until the next call.
const char *fdlg_get_chosen_fname();

// Inspection, for tests and benchmarks: the selected slot (-1 after Esc),
// and what the last scan found in slot i.
int fdlg_selected();
bool fdlg_slot_used(int i);
// A file is in slot i but it does not load as a level.
bool fdlg_slot_damaged(int i);
unsigned int fdlg_slot_texture(int i);

bool fdlg_init();
void fdlg_start();
void fdlg_stop();

#endif
