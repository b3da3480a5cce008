// The level slot dialog: its entries in the screen-state table.
#ifndef SCRAWLIX_FILEDIALOG_H
#define SCRAWLIX_FILEDIALOG_H

bool fdlg_init();
void fdlg_start();
void fdlg_stop();

#endif
