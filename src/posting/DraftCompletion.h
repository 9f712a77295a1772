#pragma once
// Completion of a draft ledger voucher: every line's auxiliary values (item class and item,
// person and department, customer, vendor, user-defined fields) kept, filled or cleared as its
// account carries them; the currency taken off lines in the local currency. Balancing is not done
// here: each voucher's lines balance on their own as they are written (VoucherBalance.h).

#include <string>

namespace corvane {

namespace db {
class Connection;
}

// Completes the lines of `table`. Lines without an account, or whose account is not in the chart
// of accounts, keep their values. Database errors, and an item class that is not a plain name,
// reach the caller.
void UpdateItemClass(db::Connection& connection, const std::string& table);

}  // namespace corvane
