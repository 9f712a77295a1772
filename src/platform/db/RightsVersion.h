#pragma once
// The version of what the row rights are read from, so that a reader may keep what it read for a
// user until the version moves.

#include <optional>
#include <string>

#include "platform/com/PlatformOnly.h"

namespace corvane::db {

class Connection;

// The rights version of the account `connection` is open on: the stamps of the company and the
// system database (Corvane_RightsVersion, Corvane_UsersVersion), which every insert, update and
// delete of the controlled objects, the grants, the users and their groups sets anew
// (schema/company/920_rights_version.sql), and the schema versions of both files, which
// move when a table is dropped or made again. The connection sees its own transaction's writes.
// nullopt when it cannot be read: a stamp missing (an account made before them that could not be
// brought up to date, a read-only file) or any failure. What was read under one version is what
// is read under an equal version, as long as the account keeps the stamps whole
// (rightsVersionKept).
std::optional<std::string> rightsVersion(Connection& connection);

// Whether the account keeps both stamps whole: their tables and every trigger that sets them.
// Reads both files' schemas, so it is asked only when something read is to be kept. False on
// any failure.
bool rightsVersionKept(Connection& connection);

}  // namespace corvane::db
