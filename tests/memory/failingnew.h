#pragma once

// From now on, operator new and mmap succeed budget more times together, on any thread, and then fail (the throwing
// forms of new with std::bad_alloc, the others with nullptr, mmap with MAP_FAILED) until disarmed.
void ArmFailingNew(long budget);

// Lets every allocation succeed again; returns how many were asked for while armed.
long DisarmFailingNew();
