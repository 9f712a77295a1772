#pragma once
// How the posting members answer: their error ids name the loan class ("Corvane:CLoan:recordGet:..."),
// which the client reads, whichever class serves the func.

#include "request/ErrorReply.h"

namespace corvane {

inline constexpr MemberAnswers kPostingMembers{.className = "CLoan"};

}  // namespace corvane
