// Whether the journal files beside a store file belong to it. SQLite, given a main file with a
// -wal it cannot use, quietly treats the journal as empty and overwrites it on the next write,
// and given no main file (or an empty one) it starts a new database and does the same: either
// way commits a player made are gone. Before the store is opened, such journals are found here
// so they can be kept aside with their main file instead.
//
// Reads only; never opens the files with SQLite.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quintaro {

// Why the -wal/-shm beside `mainFile` cannot be its own (one phrase, "its journal ..."), or
// nothing when there is no journal or it is the main file's:
// - a journal beside a missing or empty main file;
// - a -wal whose header is damaged, or whose committed frames break off with frames of the same
//   generation after the break;
// - a -wal written for another database (another page size, or a main file not in WAL mode).
// A main file that is not a database at all is not judged here: opening it finds that.
std::optional<std::string> WhyJournalIsNotOwned(const std::filesystem::path& mainFile);

}  // namespace quintaro
