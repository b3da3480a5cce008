// The options screen: its entries in the screen-state table.
#ifndef SCRAWLIX_OPTIONS_H
#define SCRAWLIX_OPTIONS_H

bool options_init();
void options_start();
void options_stop();

#endif
