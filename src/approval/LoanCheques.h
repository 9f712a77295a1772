#pragma once
// Cheques of an approved loan: its lines prepaid by bill settlement are registered in the host's
// cheque book. The approval records them in its own commit (queueLoanCheques) and they are
// registered after it (RegisterLoanCheques), so that a request that ends between the two leaves
// them to a later one (see ChequeQueue).

#include <string>
#include <vector>

namespace corvane {

class LoginContext;
namespace db {
class Connection;
}

// One line of an approved loan with a prepaid amount and a bill settle style, in line order:
// either the message that it cannot be registered (no cheque number 0182, no account 0183) or the
// number of its cheque in the queue.
struct LoanChequeLine {
  std::string voucher;  // strVouchID, for the messages
  std::string message;
  long queued = 0;
};
using LoanCheques = std::vector<LoanChequeLine>;

// Records in the approval's transaction on `connection` a cheque for each line of loan `loanGuid` with a
// prepaid amount and a bill settle style: its cheque number (normalisedChequeNumber, whose refusal
// of a number stored before saves refused it ends the approval), settle style, the payment account of
// GetPzSetSubject, the amount rounded to cents, the login date, the loan's purpose, department and
// borrower; started, not written. Raises as the database does, so that the approval never stands
// without its cheques.
LoanCheques queueLoanCheques(LoginContext& login, db::Connection& connection, const std::string& loanGuid);

// After the approval's commit, with no transaction open on `connection`: registers the cheques `cheques`
// recorded, then those other requests left waiting (registerLeftCheques). Answers the messages of
// the lines not registered (0182, 0183, and 0181 with the book's notice) run together, or "" when
// every cheque was registered; a run-time error answers 0365 (or 0184 with its number) alone.
// Never raises.
std::string RegisterLoanCheques(LoginContext& login, db::Connection& connection, const LoanCheques& cheques);

}  // namespace corvane
