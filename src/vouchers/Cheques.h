#pragma once
// Registration of a cheque in the host's cheque book, when a voucher paid by cheque is approved
// or posted.

#include <functional>
#include <string>

#include "platform/com/Variant.h"

namespace corvane {

class LoginContext;
namespace db {
class Connection;
}

// What a registration writes beside the book, on the cheque database's connection and in one
// transaction with the book's own writes: `before` runs once the book's session is ready and before
// the book examines the cheque (answering false ends the registration with nothing to do: true and
// no notice); `after` runs once the book has written. The transaction commits after `after`; a
// refusal or failure of the book, of either step or of the commit rolls all of it back.
// `writer` is the user the book names as the cheque's writer; empty: the login object's user.
struct ChequeBookWrite {
  std::function<bool(db::Connection& book)> before;
  std::function<void(db::Connection& book)> after;
  std::string writer;
};

// Hands one cheque to the cheque book through the cheque components of the login object's host,
// created for this call and released at its end (the database object is closed on every way out).
// The book is handed the number normalised (normalisedChequeNumber), so that it finds a cheque
// whatever blanks surround its number; a number that cannot be normalised fails. Answers true
// when the registration was made or needs nothing more; `notice` then holds the book's remark
// for the user (the cheque is registered already; it will be registered on saving), or stays
// empty. With `noWrite` the registration of a new cheque is started but not written.
// Answers false after any failure (an empty account, number or settlement style, a refused
// cheque, a problem of the book or the database) with the failure's description in `notice`,
// so that a caller that reads only the notice never takes a failure for a registration.
// With `write`, the book's writes stand or fall with what `write` writes beside them.
// Never raises.
bool RegisterCheque(LoginContext& login, bool noWrite, const std::string& accountCode, const std::string& chequeNumber,
                    const std::string& settleStyle, Currency amount, const DateTime& billDate,
                    const std::string& remark, const std::string& department, const std::string& person,
                    const std::string& payee, std::string& notice, const ChequeBookWrite* write = nullptr);

}  // namespace corvane
