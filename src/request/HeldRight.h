#pragma once
// A function right held for a request, a func or a voucher, released on every way out. It is
// made before the right is asked for, since a refused right is released too.

#include <string_view>

#include "request/Rights.h"

namespace corvane {

class LoginContext;

class HeldRight {
 public:
  HeldRight(LoginContext& login, std::string_view code) : login_(login), code_(code) {}
  HeldRight(const HeldRight&) = delete;
  HeldRight& operator=(const HeldRight&) = delete;
  ~HeldRight() { FreeTask(&login_, code_); }

 private:
  LoginContext& login_;
  std::string_view code_;
};

}  // namespace corvane
