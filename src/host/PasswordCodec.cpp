/*
 * Hashes and checks passwords in libsodium's Argon2id string form. Both paths normalise the
 * password first, so case and surrounding blanks never matter. A password that normalises to empty
 * is stored as empty text and matched only by blank input. The library is started lazily before
 * the first hash or verify.
 */
#include "host/PasswordCodec.h"

#include <sodium.h>

#include <array>

#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"

namespace corvane {

namespace {

void startLibrary() {
  // The static runs `sodium_init` once per process. A failed start is kept, so every later call
  // throws as well.
  static const int started = sodium_init();  // thread-safe, once
  if (started < 0) throw RuntimeError(errnum::kDbUnspecified, "The password library cannot start.");
}

}  // namespace

std::string normalisedPassword(std::string_view typed) { return toUpperAscii(trimSpaces(typed)); }

std::string EmbeddedPasswordCodec::Encode(const std::string& plain) const {
  const std::string normalised = normalisedPassword(plain);
  if (normalised.empty()) return {};
  startLibrary();
  std::array<char, crypto_pwhash_STRBYTES> stored{};
  const bool minimal = cost_ == Cost::Minimal;
  if (crypto_pwhash_str(stored.data(), normalised.data(), normalised.size(),
                        minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw RuntimeError(errnum::kDbUnspecified, "The password cannot be hashed: out of memory.");
  }
  // The stored text is NUL-terminated inside the buffer, so building the string from `data()`
  // stops at the terminator.
  return stored.data();
}

bool EmbeddedPasswordCodec::matches(const std::string& stored, const std::string& typed) const {
  const std::string normalised = normalisedPassword(typed);
  if (stored.empty()) return normalised.empty();
  // `Encode` writes at most `crypto_pwhash_STRBYTES - 1` characters, so anything as long as or
  // longer than that is refused before verification.
  if (stored.size() >= crypto_pwhash_STRBYTES) return false;  // not a text `Encode` wrote
  startLibrary();
  return crypto_pwhash_str_verify(stored.c_str(), normalised.data(), normalised.size()) == 0;
}

}  // namespace corvane
