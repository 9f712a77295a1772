#pragma once
// Loan lines at the net bank: a line sent (strPayID set) or confirmed by the bank (blnNetOK 1)
// keeps what its bank bill was made from, so its loan can be neither changed nor deleted until
// the payment is withdrawn.

#include <string_view>

namespace corvane {

namespace db {
class Connection;
}

// Whether a line of the loan `loanGuid` is at the bank, sent or confirmed.
bool loanHasLinesAtTheBank(db::Connection& connection, std::string_view loanGuid);

}  // namespace corvane
