#include "support/AccountBackup.h"

#include <atomic>
#include <string>

namespace corvane {

namespace {

void copyFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::remove_all(to);
  std::filesystem::create_directories(to);
  for (const auto& entry : std::filesystem::directory_iterator(from)) {
    std::filesystem::copy_file(entry.path(), to / entry.path().filename());
  }
}

}  // namespace

// Each backup has a copy of its own, so that several may stand for one account.
AccountBackup::AccountBackup(const std::filesystem::path& folder) : folder_(folder) {
  static std::atomic<int> made{0};
  copy_ = folder.string() + ".backup-" + std::to_string(made++);
  copyFiles(folder_, copy_);
}

AccountBackup::~AccountBackup() {
  std::error_code ignored;
  std::filesystem::remove_all(copy_, ignored);
}

void AccountBackup::restore() const { copyFiles(copy_, folder_); }

}  // namespace corvane
