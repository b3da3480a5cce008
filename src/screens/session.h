// The session: what the screens hand each other, in one small record. A
// screen leaves here what another one needs and reads here what was left
// for it; no screen asks another for its state.
//
//   editor -> slot dialog   dialog_mode (load or save), unsaved_changes
//   slot dialog -> editor   dialog_slot (the slot accepted, -1 after Esc)
//   slot dialog -> game     chosen_slot (the level "start game" plays)
//   level select -> game    play_path, play_campaign
//   editor -> game          play_from_editor, editor_level (trying the
//                           level being drawn; the game returns to the editor)
//   editor -> menu          unsaved_changes (quitting asks first)
#ifndef SCRAWLIX_SESSION_H
#define SCRAWLIX_SESSION_H

#include <string>
#include <vector>

enum FileDialogMode { FDLG_LOAD = 0, FDLG_SAVE = 1 };

struct Session {
    // What the editor opened the slot dialog for.
    FileDialogMode dialog_mode = FDLG_LOAD;
    // The slot the dialog was left with: accepted with Enter, or -1 after
    // Esc (or before the dialog was ever left).
    int dialog_slot = -1;
    // The slot last accepted in the dialog (loaded or saved by the editor;
    // Esc keeps it), -1 for none.
    int chosen_slot = -1;
    // The editor's level holds work that neither the last save nor the last
    // load has; set by the editor whenever it hands over to another screen.
    bool unsaved_changes = false;
    // The level file the game plays next (a built-in level's or a slot's),
    // set by the screen that starts the game; "" plays the chosen slot.
    std::string play_path;
    // The built-in level being played (its campaign index), -1 when the game
    // plays anything else.
    int play_campaign = -1;
    // The game plays the editor's level as it is (editor_level, the level
    // file's bytes, never written anywhere) and every way out of it leads
    // back to the editor. Set by the editor's try key, cleared when the
    // editor starts again.
    bool play_from_editor = false;
    std::vector<unsigned char> editor_level;
};

extern Session session;

// The level file of `slot` in levels/ ("levels/level3.lvl"); "" for a slot
// outside 0-7 (as -1, none).
std::string session_slot_path(int slot);

#endif
