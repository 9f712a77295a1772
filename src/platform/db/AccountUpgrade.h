#pragma once
// What the schema gained after accounts were first made, brought to an account made before when a
// process first opens it: the indexes that keep an account of a million vouchers about as fast as
// a small one (schema/company/910_scale_indexes.sql), which also drop the indexes they replace,
// the rights versions of the company and the system database
// (schema/company/920_rights_version.sql, schema/system/040_rights_version.sql), and the queue of
// cheques waiting for the cheque book (schema/company/930_cheque_queue.sql).

#include <sqlite3.h>

#include <string>

#include "platform/com/PlatformOnly.h"

namespace corvane::db {

// Makes what the account open on `handle` (the company database as main, the system database
// attached as vqsystem) lacks of those files, and drops the indexes they replace, once per company
// file (`companyFile`) per process; Connection::open runs it, and sets the handle's busy timeout
// after. An account that is up to date is only read. Never raises and never waits: on a
// read-only company file it does nothing (on a read-only system file it leaves the system's out),
// an index over a table the account lacks is left out, a rights version whose triggers cannot all
// be made (a table it watches is missing) is left out whole, and while another connection writes
// the account everything is left to a later open.
void upgradeAccount(sqlite3* handle, const std::string& companyFile);

// Whether both rights versions are kept whole on `handle`: their tables and every trigger that
// sets them. Reads the schemas of both files.
bool keepsRightsVersions(sqlite3* handle);

}  // namespace corvane::db
