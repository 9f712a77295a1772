#pragma once
// What every layer knows of a connection to an account: the class by name, which business code
// passes to the gateway (request/SqlGateway.h) and to the request layer's guards, the numbers of
// the failures the database layer raises itself, the modes of a transaction and the values of a
// connection string. The class itself is platform/db/Connection.h, which business code does not
// see (CMakeLists.txt, business view): it opens a connection of its own through sql::connect.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::db {

class Connection;

// Numbers of the record-set library that the database layer raises itself.
inline constexpr std::int32_t kErrObjectClosed = static_cast<std::int32_t>(0x800A0E78);
inline constexpr std::int32_t kErrObjectOpen = static_cast<std::int32_t>(0x800A0E79);
inline constexpr std::int32_t kErrInvalidArgument = static_cast<std::int32_t>(0x800A0BB9);
inline constexpr std::int32_t kErrTransactionExists = static_cast<std::int32_t>(0x8004D013);
inline constexpr std::int32_t kErrNoTransaction = static_cast<std::int32_t>(0x8004D00E);
inline constexpr std::int32_t kErrMultipleStep = static_cast<std::int32_t>(0x80040E21);

// The value of `key` (any case) in a "key=value;" connection string, quotes removed; nullopt
// when the key is missing.
std::optional<std::string> connectionStringValue(std::string_view connectionString, std::string_view key);

// What a transaction may do. A commit is atomic per file, so a transaction writes one of the
// account's files at most: its commit is refused when it wrote more (Connection::commitTrans).
// A writing one writes the company database, whose write lock it takes when it begins; a scratch
// one writes tempdb alone (scratch tables), whose write lock it takes when it begins; a reading
// one takes none, so it runs beside a writer and on a read-only account (a write inside it takes
// the lock then, and fails at once when another writer holds it).
enum class TransactionMode { Write, Read, Scratch };

// Seconds a new connection waits at open and for a statement, until set otherwise.
inline constexpr int kDefaultConnectionTimeout = 15;
inline constexpr int kDefaultCommandTimeout = 30;

}  // namespace corvane::db
