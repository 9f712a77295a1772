#pragma once
// For tests: a previewed ledger draft edited as an accountant or an attacker edits it before
// "SaveTempPZData". An accountant may change what moves no money: texts, the account of a line
// that is no money line, a split of such a line in two. An attacker changes what a money line
// books (its amount, side, currency, foreign amount, settle style, cheque number or account), adds
// lines naming the voucher that take back what it paid, sends amounts that are no amounts of a
// voucher, or names another maker and cashier. The save must refuse every edit of the second kind
// or book exactly what the vouchers paid; it must take the draft as it was shown.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/xml/XmlDocument.h"

namespace corvane {

struct DraftEdit {
  std::string lines;  // the rows of the edited draft, as "SaveTempPZData" takes them
  std::string what;   // the edit, for the transcript
  bool unchanged = false;
};

// One edit, drawn with `below(n)` (a number from 0 to n - 1), of the preview's `rows`;
// `moneyAccounts` are the ledger accounts that pay and receive (bank, cash).
DraftEdit editDraft(const std::vector<XmlNode>& rows, const std::set<std::string>& moneyAccounts,
                    const std::function<int(int)>& below);

}  // namespace corvane
