#pragma once
// A copy of an account's files beside its folder, put back over the account on request: a test
// serves a request, then returns the account to where it stood before (the connection pool hands
// out no connection of the folder's former files). Each backup keeps a copy of its own, removed
// with the object.

#include <filesystem>

namespace corvane {

class AccountBackup {
 public:
  explicit AccountBackup(const std::filesystem::path& folder);
  ~AccountBackup();
  AccountBackup(const AccountBackup&) = delete;
  AccountBackup& operator=(const AccountBackup&) = delete;

  // Puts the account's files back as they were when the backup was made.
  void restore() const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path copy_;
};

}  // namespace corvane
