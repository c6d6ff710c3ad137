#pragma once
// Work on cnnMain that must be written whole or not at all, and the lock that keeps a time entry
// from being written on a project another desk is deleting.

#include <QtGlobal>
#include <functional>

class Command;

namespace records {

// Runs work in one transaction on cnnMain: all of it is written, or none of it when any part
// fails; the failure then goes on to the caller. `first` (its parameters set) is read before the
// transaction begins, so that the executor's own checks come first: the login row, and a
// connection the server closed opened again. Inside the transaction the executor makes neither
// check: opening the connection again there would carry the rest of the work outside the
// transaction, and the statements on the lost connection fail instead. On SQLite the write lock
// is taken at once, so that two desks writing at the same time wait for each other instead of
// both failing halfway.
void inOneTransaction(Command& first, const std::function<void()>& work);
// The same without reading anything first, for work that has made the executor's checks itself
// (marking a range invoiced, group by group, after reading the range).
void inTransaction(const std::function<void()>& work);

// Inside inOneTransaction: whether the project's row is there, locked until the transaction ends
// so that no other desk deletes it meanwhile (forDelete: nor reads it for a new entry). On SQLite
// the transaction's write lock already keeps every other desk out.
bool lockProject(qint32 projectId, bool forDelete);

} // namespace records
