#pragma once
// The demo account of a fuzzing run: made once, in a folder of its own in the temp directory, and
// removed at the end of the run.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "host/PasswordCodec.h"
#include "platform/db/AccountCreator.h"

namespace corvane::fuzz {

class FuzzDemoAccount {
 public:
  FuzzDemoAccount() {
    std::filesystem::remove_all(folder_);
    db::createDemoAccount(folder_, [](const std::string& plain) {
      return EmbeddedPasswordCodec(EmbeddedPasswordCodec::Cost::Minimal).Encode(plain);
    });
  }
  ~FuzzDemoAccount() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  FuzzDemoAccount(const FuzzDemoAccount&) = delete;
  FuzzDemoAccount& operator=(const FuzzDemoAccount&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  std::string connectionString() const { return "Data Source=" + folder_.string() + ";"; }

 private:
  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("corvane-fuzz-" + std::to_string(::getpid()));
};

}  // namespace corvane::fuzz
