#pragma once
// Completion of a draft ledger voucher: every line's auxiliary values (item class and item,
// person and department, customer, vendor, user-defined fields) kept, filled or cleared as its
// account carries them; the currency taken off lines in the local currency; rounding differences
// balanced.

#include <string>

namespace corvane {

namespace db {
class Connection;
}

// Completes the lines of `table`. Lines without an account, or whose account is not in the chart
// of accounts, keep their values. The lines of each currency converted into the local one may leave
// a debit total that differs from the credit total by at most one cent per line of that currency;
// the lines in the local currency leave none. The difference of the whole draft is evened out on
// the last line on its empty side that was converted from a currency whose lines differ that way: a
// surplus of debits raises the credit of the last such line without debit, a surplus of credits the
// debit of the last such line without credit. A larger difference, or one that no such line can
// take, refuses the draft (9000, 0662): a line in the local currency never takes it. Database
// errors, and an item class that is not a plain name, reach the caller.
void UpdateItemClass(db::Connection& connection, const std::string& table);

}  // namespace corvane
