// Least bodies of the address space's parts until their owners land:
// watchpoint lists that hold nothing.
#include "address_space.hpp"
#include "watchpoint_manager.hpp"

Watchpoint_Manager::Watchpoint_Manager(Address_Space *owner) : owner_(owner) {}

Watchpoint_Manager::~Watchpoint_Manager() = default;

void Watchpoint_Manager::clear() {}

void Watchpoint_Manager::plant_on_thread(Thread *) {}
