// Sending the local register's new records to the shared one.
#pragma once

#include <cstddef>

#include "register/local_register.h"

// Sends every record the shared register has not had from here and marks it
// sent; returns how many were sent. A record sent but not yet marked (the
// program stopped in between) is sent again next time and stored once, since
// the shared register adds a record only once by its id. Raises
// TRegisterError (Unreachable when the server is out of reach); what was
// marked before stays marked.
std::size_t PushRecords(TLocalRegister& local, IRegister& shared);
