#pragma once
// Reading and writing one key of an initialisation file ("[section]" lines and "key=value"
// lines), the way the desktop's profile functions do it: every call reads or writes the file
// itself, nothing is cached, section and key names match regardless of letter case, and lines
// the reader does not understand are kept byte for byte. The file may be plain text (UTF-8) or
// carry a byte-order mark of UTF-8, UTF-16LE or UTF-16BE, and its lines may end in LF, CR LF or
// CR; it is written back in the same form, lines added taking the file's first line end.

#include <QString>
#include <optional>

namespace profile {

// Only a regular file of at most 1 MiB is taken for the file: anything else (a pipe, a device,
// a folder, a larger file) is neither read nor written.

// The value of key in section, or nothing when the file, the section or the key is missing, or
// the file cannot be read.
std::optional<QString> readValue(const QString& path, const QString& section, const QString& key);

// Writes key=value into section, creating the file and the section when needed. Writers of one
// file, in this program or another, take turns through a lock file beside it ("<file>.lock");
// where the folder takes no new files the file is written in place, without the lock. Returns
// false when the file cannot be written, or when another writer held it for ten seconds.
bool writeValue(const QString& path, const QString& section, const QString& key,
                const QString& value);

} // namespace profile
