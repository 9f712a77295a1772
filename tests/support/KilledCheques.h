#pragma once
// For tests: a request killed while it registers its cheques. The cheque components of the
// embedded host, except that at a chosen point the book ends the process at once (std::_Exit(0)),
// as a kill would: no destructor runs and nothing more is written, and SQLite leaves out whatever
// the process's transactions had not committed. Serve the request in a death test's child
// (EXPECT_EXIT, the connection pool cleared before), with a TestHost holding these components.

#include "host/ChequeBook.h"

namespace corvane {

enum class KillPoint {
  BeforeTheBook,      // as the book is handed the cheque, before it reads or writes anything
  AfterTheBookStarts  // once the book has entered the cheque (bWritten 0), before anything more
};

// The embedded components, ending the process at `point` of the `cheque`-th cheque the book is
// handed (1 for the first).
ChequeComponents killingChequeComponents(KillPoint point, int cheque = 1);

}  // namespace corvane
