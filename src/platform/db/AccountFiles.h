#pragma once
// One account is one folder holding three SQLite files: the company database (opened as main),
// the host's system database (attached as `vqsystem`) and the account's shared `tempdb`
// (attached as `tempdb`, so that temp tables made by one connection are read by the next).

#include <array>
#include <filesystem>
#include <string_view>

#include "platform/com/PlatformOnly.h"

namespace corvane::db {

struct AccountFiles {
  // The files' names in the folder, in this order: company, system, tempdb.
  static constexpr std::array<std::string_view, 3> kNames{"company.db", "system.db", "tempdb.db"};

  std::filesystem::path folder;

  std::filesystem::path company() const { return folder / kNames[0]; }
  std::filesystem::path system() const { return folder / kNames[1]; }
  std::filesystem::path tempdb() const { return folder / kNames[2]; }
};

inline constexpr const char* kSystemSchema = "vqsystem";
inline constexpr const char* kTempSchema = "tempdb";

}  // namespace corvane::db
