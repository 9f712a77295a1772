#include "posting/DraftMoneyCheck.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "platform/com/AsciiText.h"
#include "platform/com/Money.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "posting/DraftLine.h"
#include "request/Messages.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane {

namespace {

// How many subsets the search for what the money lines book may try before it gives up: drafts
// are the lines of a few vouchers, and makepz's own drafts are matched at the first try.
constexpr long kSearchBudget = 200000;
// Beyond this many candidates for one line, only all of them together or one alone are tried.
constexpr std::size_t kSubsetSearchLimit = 16;

std::string textOf(const db::Recordset& rs, const char* column) { return NullToStr(rs.field(column).value()); }

std::string trimmedUpper(std::string_view text) { return toUpperAscii(trimBlanks(text)); }

std::string quotedList(const std::set<std::string>& values) {
  std::string list;
  for (const std::string& value : values) list += (list.empty() ? "" : ",") + db::quoteLiteral(value);
  return list;
}

std::set<std::string> column(db::Connection& connection, const std::string& sql) {
  std::set<std::string> values;
  for (db::Recordset rs = sql::openReadOnly(connection, sql); !rs.eof(); rs.moveNext())
    values.insert(NullToStr(rs.field(0).value()));
  return values;
}

// A source voucher as its head says.
struct Source {
  char kind = 0;
  std::string number;
};

std::map<std::string, Source> readSources(db::Connection& connection, const std::set<std::string>& guids) {
  const std::string list = quotedList(guids);
  std::map<std::string, Source> sources;
  for (db::Recordset rs = sql::openReadOnly(
           connection, "Select GUID, strTypeCode, strVouchID From KX_ExpenVouch Where GUID In (" + list +
                           ") Union All Select GUID, '3', strVouchID From KX_LoanVouch Where GUID In (" + list + ")");
       !rs.eof(); rs.moveNext()) {
    const std::string code = textOf(rs, "strTypeCode");
    sources[toUpperAscii(textOf(rs, "GUID"))] = {code.empty() ? '\0' : code.front(), textOf(rs, "strVouchID")};
  }
  return sources;
}

// A line of the draft as the check reads it; the currency is empty for the home currency.
struct DraftRow {
  long inid = 0;
  std::vector<std::string> sources;
  std::string account, currency, settle, billNumber;
  Currency md, mc, mdForeign, mcForeign;

  bool movesAnything() const {
    return md != Currency() || mc != Currency() || mdForeign != Currency() || mcForeign != Currency();
  }
  bool debitSide() const { return md != Currency() || mdForeign != Currency(); }
  bool creditSide() const { return mc != Currency() || mcForeign != Currency(); }
  Currency home() const { return md != Currency() ? md : mc; }
  Currency foreign() const { return debitSide() ? mdForeign : mcForeign; }
};

std::vector<DraftRow> readRows(db::Connection& connection, const std::string& draftTable,
                               const std::string& homeCurrency) {
  std::vector<DraftRow> rows;
  for (db::Recordset rs = sql::openReadOnly(
           connection, "Select inid, coutid, VouchGUID, ccode, cexch_name, md, mc, md_f, mc_f, csettle, cn_id From " +
                           draftTable + " Order By inid");
       !rs.eof(); rs.moveNext()) {
    DraftRow row;
    row.inid = static_cast<long>(NullToNum(rs.field("inid").value()));
    row.sources = draftLineSources(textOf(rs, "coutid"), textOf(rs, "VouchGUID"));
    row.account = textOf(rs, "ccode");
    row.currency = textOf(rs, "cexch_name");
    if (row.currency == homeCurrency) row.currency.clear();
    row.settle = trimmedUpper(textOf(rs, "csettle"));
    row.billNumber = trimmedUpper(textOf(rs, "cn_id"));
    row.md = currencyOf(rs.field("md").value());
    row.mc = currencyOf(rs.field("mc").value());
    row.mdForeign = currencyOf(rs.field("md_f").value());
    row.mcForeign = currencyOf(rs.field("mc_f").value());
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string amountText(Currency amount, const std::string& currency) { return twoDecimals(amount) + " " + currency; }

// Which payments each line that moves money books: a search over the lines in order, each taking
// a set of the payments still free among its candidates whose totals are the line's.
class MoneyMatcher {
 public:
  MoneyMatcher(const std::vector<const DraftRow*>& lines, const std::vector<VoucherPayment>& payments,
               const std::string& homeCurrency)
      : lines_(lines), payments_(payments), homeCurrency_(homeCurrency), owner_(payments.size(), -1) {}

  bool solve() { return solveFrom(0); }
  long ownerOf(std::size_t payment) const { return owner_[payment]; }

  // Whether some set of the line's candidates, all of them free, books what the line books.
  bool couldMatchAlone(std::size_t line) {
    const std::vector<long> saved = std::exchange(owner_, std::vector<long>(payments_.size(), -1));
    budget_ = kSearchBudget;
    bool found = false;
    forEachMatch(line, [&] {
      found = true;
      return true;
    });
    owner_ = saved;
    return found;
  }

  // Each line in turn takes the first set that matches it; answers the first line left unmatched.
  std::optional<std::size_t> greedy() {
    std::fill(owner_.begin(), owner_.end(), -1);
    budget_ = kSearchBudget;
    for (std::size_t line = 0; line < lines_.size(); ++line) {
      if (!forEachMatch(line, [] { return true; })) return line;
    }
    return std::nullopt;
  }

 private:
  std::string currencyKey(const VoucherPayment& payment) const {
    return payment.currency == homeCurrency_ ? std::string() : payment.currency;
  }

  // A payment goes on the account the posting settings give it; one they give none the accountant
  // books on a money account of his choice.
  static bool bookableOn(const VoucherPayment& payment, const std::string& account) {
    return payment.account.code.empty() || payment.account.code == account;
  }

  std::vector<std::size_t> candidates(std::size_t line, bool& cheque) const {
    const DraftRow& row = *lines_[line];
    std::vector<std::size_t> found;
    cheque = false;
    if (row.debitSide() && row.creditSide()) return found;  // a line books one side
    for (std::size_t i = 0; i < payments_.size(); ++i) {
      const VoucherPayment& payment = payments_[i];
      if (owner_[i] != -1 || !bookableOn(payment, row.account) || payment.debit != row.debitSide() ||
          currencyKey(payment) != row.currency ||
          std::find(row.sources.begin(), row.sources.end(), payment.voucher) == row.sources.end())
        continue;
      if (payment.cheque && trimmedUpper(payment.billNumber) == row.billNumber) cheque = true;
      found.push_back(i);
    }
    // A cheque's line books that cheque alone, of its number and settle style; any other line
    // books no cheque.
    std::erase_if(found, [&](std::size_t i) {
      const VoucherPayment& payment = payments_[i];
      if (!cheque) return payment.cheque;
      return !payment.cheque || trimmedUpper(payment.billNumber) != row.billNumber ||
             trimmedUpper(payment.settleStyle) != row.settle;
    });
    return found;
  }

  bool books(std::size_t line, const std::vector<std::size_t>& chosen) const {
    const DraftRow& row = *lines_[line];
    Currency home, foreign;
    for (std::size_t i : chosen) {
      home = home + payments_[i].home;
      foreign = foreign + payments_[i].foreign;
    }
    const Currency rowForeign = row.foreign();
    // A line's settle style, where it keeps one, is that of a payment it books (merged lines keep
    // the last one's).
    const bool settled = row.settle.empty() || std::any_of(chosen.begin(), chosen.end(), [&](std::size_t i) {
                           return trimmedUpper(payments_[i].settleStyle) == row.settle;
                         });
    return !chosen.empty() && settled && home == row.home() &&
           (row.currency.empty() ? rowForeign == Currency() : foreign == rowForeign);
  }

  // Hands each set of the line's free candidates that matches it, taken, to `next`; stops when
  // `next` answers true (and leaves that set taken). False when none did.
  template <class Next>
  bool forEachMatch(std::size_t line, Next next) {
    bool cheque = false;
    const std::vector<std::size_t> free = candidates(line, cheque);
    const auto attempt = [&](const std::vector<std::size_t>& chosen) {
      if (--budget_ < 0 || !books(line, chosen)) return false;
      for (std::size_t i : chosen) owner_[i] = static_cast<long>(line);
      if (next()) return true;
      for (std::size_t i : chosen) owner_[i] = -1;
      return false;
    };
    if (attempt(free)) return true;
    for (std::size_t i : free) {
      if (free.size() > 1 && attempt({i})) return true;
    }
    if (free.size() > kSubsetSearchLimit) return false;
    std::vector<std::size_t> chosen;
    return subsets(free, 0, chosen, attempt);
  }

  // Tries every set of two or more of `free`, but all of them, that the sets before left open.
  template <class Attempt>
  bool subsets(const std::vector<std::size_t>& free, std::size_t at, std::vector<std::size_t>& chosen,
               Attempt& attempt) {
    if (budget_ < 0) return false;
    if (at == free.size()) return chosen.size() > 1 && chosen.size() < free.size() && attempt(chosen);
    chosen.push_back(free[at]);
    if (subsets(free, at + 1, chosen, attempt)) return true;
    chosen.pop_back();
    return subsets(free, at + 1, chosen, attempt);
  }

  bool solveFrom(std::size_t line) {
    if (line == lines_.size()) return true;
    return forEachMatch(line, [&] { return solveFrom(line + 1); });
  }

  const std::vector<const DraftRow*>& lines_;
  const std::vector<VoucherPayment>& payments_;
  const std::string& homeCurrency_;
  std::vector<long> owner_;
  long budget_ = kSearchBudget;
};

// The vouchers a merged line joins balance together: groups of vouchers joined by lines.
class VoucherGroups {
 public:
  std::string groupOf(const std::string& source) {
    auto found = parent_.try_emplace(source, source).first;
    if (found->second == source) return source;
    return found->second = groupOf(found->second);
  }
  void join(const std::vector<std::string>& sources) {
    for (std::size_t i = 1; i < sources.size(); ++i) parent_[groupOf(sources[i])] = groupOf(sources[0]);
  }

 private:
  std::map<std::string, std::string> parent_;
};

void requireBalanced(const std::vector<DraftRow>& rows, const std::map<std::string, Source>& sources,
                     const std::string& homeCurrency) {
  VoucherGroups groups;
  for (const DraftRow& row : rows) groups.join(row.sources);
  struct Totals {
    Currency md, mc, mdForeign, mcForeign;
    std::string number;
  };
  std::map<std::pair<std::string, std::string>, Totals> totals;  // (group, currency)
  for (const DraftRow& row : rows) {
    if (!row.movesAnything()) continue;
    Totals& sum = totals[{groups.groupOf(row.sources.front()), row.currency}];
    if (sum.number.empty()) sum.number = sources.at(row.sources.front()).number;
    sum.md = sum.md + row.md;
    sum.mc = sum.mc + row.mc;
    sum.mdForeign = sum.mdForeign + row.mdForeign;
    sum.mcForeign = sum.mcForeign + row.mcForeign;
  }
  for (const auto& [key, sum] : totals) {
    const std::string& currency = key.second;
    if (!currency.empty() && sum.mdForeign != sum.mcForeign)
      raiseMessage("Z7.Corvane.0662", sum.number, amountText(sum.mdForeign, currency),
                   amountText(sum.mcForeign, currency));
    if (sum.md != sum.mc)
      raiseMessage("Z7.Corvane.0662", sum.number, amountText(sum.md, homeCurrency), amountText(sum.mc, homeCurrency));
  }
}

std::string homeCurrencyOf(db::Connection& connection) {
  const std::set<std::string> names = column(connection, "select cexch_name from foreigncurrency where iotherused=-1");
  return names.empty() ? std::string() : *names.begin();
}

}  // namespace

std::vector<MoneyLine> requireDraftBooksVoucherMoney(db::Connection& connection, const std::string& draftTable,
                                                     const std::set<std::string>& guids) {
  std::set<std::string> named;
  for (const std::string& guid : guids) named.insert(toUpperAscii(guid));
  const std::string homeCurrency = homeCurrencyOf(connection);
  const std::vector<DraftRow> rows = readRows(connection, draftTable, homeCurrency);
  const std::map<std::string, Source> sources =
      named.empty() ? std::map<std::string, Source>{} : readSources(connection, named);
  for (const DraftRow& row : rows) {
    if (!row.movesAnything()) continue;
    const bool known = !row.sources.empty() && std::all_of(row.sources.begin(), row.sources.end(), [&](const auto& s) {
      return named.count(s) > 0 && sources.count(s) > 0;
    });
    if (!known) raiseMessage("Z7.Corvane.0681");
  }

  std::vector<VoucherPayment> payments;
  for (const auto& [guid, source] : sources) {
    for (VoucherPayment& payment : paymentsOf(connection, guid, source.kind)) {
      if (payment.movesMoney()) payments.push_back(std::move(payment));
    }
  }
  // The accounts that move money: those the payment-side settings give (an account the item-side
  // settings give too counts as an item's, as the merge of lines counts it) or that keep a settle
  // style, and every account a payment of the draft's vouchers is booked on.
  std::set<std::string> moneyAccounts = column(
      connection,
      "Select ccode From code Where be=1 Union Select strSubject From KX_PzSet_OP Where IsNull(strSubject,'') <> '' And strSubject Not In (Select strSubject From KX_PzSet_IO Where strSubject Is Not Null)");
  for (const VoucherPayment& payment : payments) {
    if (!payment.account.code.empty()) moneyAccounts.insert(payment.account.code);
  }
  std::set<std::string> chequeStyles;
  for (const std::string& style : column(connection, "Select cSSCode From SettleStyle Where bSSFlag=1"))
    chequeStyles.insert(trimmedUpper(style));

  std::vector<const DraftRow*> moneyRows;
  for (const DraftRow& row : rows) {
    const bool cheque = !row.billNumber.empty() && chequeStyles.count(row.settle) > 0;
    if (row.movesAnything() && (moneyAccounts.count(row.account) > 0 || cheque)) moneyRows.push_back(&row);
  }

  MoneyMatcher matcher(moneyRows, payments, homeCurrency);
  const auto refuseLine = [&](std::size_t line) {
    const DraftRow& row = *moneyRows[line];
    raiseMessage("Z7.Corvane.0793", sources.at(row.sources.front()).number, row.account,
                 amountText(row.home(), homeCurrency));
  };
  // A payment the posting settings give no account stays on a line without one until the accountant
  // books it on a money account: no ledger voucher takes a line without an account (the importer
  // refuses it).
  const auto refuseUnbooked = [&] {
    for (std::size_t i = 0; i < payments.size(); ++i) {
      if (matcher.ownerOf(i) == -1 && !payments[i].account.code.empty())
        raiseMessage("Z7.Corvane.0792", payments[i].voucherNumber,
                     amountText(payments[i].foreign, payments[i].currency));
    }
  };
  if (!matcher.solve()) {
    // Name what cannot be booked: a line that no payment of its vouchers could make, else a
    // payment that the lines, each taking what first matches it, leave unbooked.
    const std::optional<std::size_t> stuck = matcher.greedy();
    if (stuck && !matcher.couldMatchAlone(*stuck)) refuseLine(*stuck);
    refuseUnbooked();
    refuseLine(stuck.value_or(0));
  }
  refuseUnbooked();
  requireBalanced(rows, sources, homeCurrency);

  std::vector<MoneyLine> lines;
  for (std::size_t line = 0; line < moneyRows.size(); ++line) {
    MoneyLine money{moneyRows[line]->inid, {}};
    for (std::size_t i = 0; i < payments.size(); ++i) {
      if (matcher.ownerOf(i) == static_cast<long>(line)) money.payments.push_back(payments[i]);
    }
    lines.push_back(std::move(money));
  }
  return lines;
}

}  // namespace corvane
