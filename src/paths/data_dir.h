// Where the game's data (artwork, sounds, font, built-in levels) is read
// from. The levels and the settings stay in the working folder's levels/;
// the data may lie elsewhere: in the working folder's data/, or beside the
// program (a build folder, a bundle, an installation).
#ifndef SCRAWLIX_DATA_DIR_H
#define SCRAWLIX_DATA_DIR_H

#include <string>
#include <vector>

// The data folder in use: "data" (the working folder's) until set.
const std::string &data_dir();
void set_data_dir(const std::string &dir);

// `name` in the data folder: "data/crayle.png" for "crayle.png" by default.
std::string data_path(const std::string &name);

// The folder of the running program ("" when it cannot be told).
std::string program_dir();

// The folders a program in `exe_dir` looks in for its data, in order:
// beside it (a bundle), its parent's data/ (a build folder, the program
// being in src/), and the installation's share/scrawlix/data.
std::vector<std::string> data_dir_candidates(const std::string &exe_dir);

// The data folder for working folder `work`: its data/ whenever that
// folder exists (its own data always wins, complete or not), else the
// first candidate holding `probe`; "" when there is none.
std::string find_data_dir(const std::string &work, const std::vector<std::string> &candidates,
                          const std::string &probe);

#endif
