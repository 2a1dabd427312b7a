#pragma once

// From now on, operator new succeeds budget more times, on any thread, and then fails (the throwing forms with
// std::bad_alloc, the others with nullptr) until disarmed.
void ArmFailingNew(long budget);

// Lets every allocation succeed again; returns how many were asked for while armed.
long DisarmFailingNew();
