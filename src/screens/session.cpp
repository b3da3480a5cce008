// The session (see session.h).
#include "session.h"

#include "slotfile.h"

Session session;

namespace {

const int num_slots = 8;

}  // namespace

std::string session_slot_path(int slot) { return slot >= 0 && slot < num_slots ? slot_path(slot) : std::string(); }
