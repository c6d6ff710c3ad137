#pragma once
// The checks after a soak run: the database against what every desk logged (soak/deskLog.h).

#include <QString>

namespace soak {

// Opens the database named by the settings in the program folder and checks it against the logs
// (desk*.log) in logDir: every entry and project a desk committed is there with the values it
// wrote, unless a later logged operation changed or deleted it (an operation in flight when a
// desk was killed may have happened or not); no entry is there twice, none without its project or
// user, none that no desk logged; an entry marked invoiced still holds the values it was marked
// with; no login row is left; on SQLite the file passes PRAGMA integrity_check. Prints the
// figures of the run to standard output and each fault found to standard error; true when none.
bool check(const QString& logDir);

} // namespace soak
