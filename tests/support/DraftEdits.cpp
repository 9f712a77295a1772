#include "support/DraftEdits.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/com/Variant.h"

namespace corvane {
namespace {

Currency amountOf(const XmlNode& row, const char* column) {
  return Currency::parse(row.attribute(column)).value_or(Currency());
}

// The side of `row` that carries its amount ("md" or "mc"), and the foreign column beside it.
const char* sideOf(const XmlNode& row) { return amountOf(row, "md") != Currency() ? "md" : "mc"; }
std::string foreignOf(const char* side) { return std::string(side) + "_f"; }

const Currency kCent = Currency::fromScaled(100);

// The draft's rows in a document of their own, to edit.
class Draft {
 public:
  Draft(const std::vector<XmlNode>& rows, const std::set<std::string>& moneyAccounts) {
    std::string markup = "<Rows>";
    for (const XmlNode& row : rows) markup += row.xml();
    document_.loadXML(markup + "</Rows>");
    for (const XmlNode& row : document_.documentElement().children()) {
      (moneyAccounts.contains(row.attribute("ccode")) ? money : other).push_back(row);
    }
  }

  std::string lines() const {
    std::string text;
    for (const XmlNode& row : document_.documentElement().children()) text += row.xml();
    return text;
  }

  // A copy of `row` at the end of the draft, numbered after the last line.
  XmlNode copyOf(const XmlNode& row) {
    XmlDocument copy;
    copy.loadXML(row.xml());
    int last = 0;
    for (const XmlNode& line : document_.documentElement().children()) {
      last = std::max(last, std::atoi(line.attribute("inid").c_str()));
    }
    XmlNode added = document_.documentElement().appendChild(copy.documentElement());
    added.setAttribute("inid", std::to_string(last + 1));
    return added;
  }

  std::vector<XmlNode> money;  // lines on a money account
  std::vector<XmlNode> other;  // every other line

 private:
  XmlDocument document_;
};

void shift(XmlNode row, const std::string& column, Currency by) {
  row.setAttribute(column, (amountOf(row, column.c_str()) + by).toString());
}

// A line of `lines` drawn with `below`, of the same source voucher as `beside` where one is.
XmlNode pick(const std::vector<XmlNode>& lines, const std::function<int(int)>& below, const XmlNode* beside = nullptr) {
  std::vector<XmlNode> drawn;
  for (const XmlNode& line : lines) {
    if (!beside || line.attribute("coutid") == beside->attribute("coutid")) drawn.push_back(line);
  }
  if (drawn.empty()) drawn = lines;
  return drawn[static_cast<std::size_t>(below(static_cast<int>(drawn.size())))];
}

// `line` split in two lines of half its amount each (to the cent), in the home currency and in
// its own.
void splitInTwo(Draft& draft, XmlNode line) {
  XmlNode second = draft.copyOf(line);
  const char* side = sideOf(line);
  for (const std::string& column : {std::string(side), foreignOf(side)}) {
    const Currency whole = amountOf(line, column.c_str());
    const Currency half = Currency::fromScaled(whole.scaled() / 200 * 100);
    line.setAttribute(column, half.toString());
    second.setAttribute(column, (whole - half).toString());
  }
}

// Two lines added under `money`'s voucher: `money` negated, and its mirror on `partner`'s account,
// which together take back what it booked as paid and keep the draft balanced.
void takeBack(Draft& draft, const XmlNode& money, const XmlNode& partner) {
  XmlNode negated = draft.copyOf(money);
  XmlNode mirror = draft.copyOf(partner);
  constexpr std::pair<const char*, const char*> kMirrored[] = {
      {"md", "mc"}, {"mc", "md"}, {"md_f", "mc_f"}, {"mc_f", "md_f"}};
  for (const auto& [column, opposite] : kMirrored) {
    negated.setAttribute(column, (-amountOf(money, column)).toString());
    mirror.setAttribute(opposite, (-amountOf(money, column)).toString());
  }
  for (const char* column : {"cexch_name", "nfrat", "coutid"}) mirror.setAttribute(column, money.attribute(column));
}

}  // namespace

DraftEdit editDraft(const std::vector<XmlNode>& rows, const std::set<std::string>& moneyAccounts,
                    const std::function<int(int)>& below) {
  Draft draft(rows, moneyAccounts);
  if (rows.empty()) return {draft.lines(), "unchanged", true};
  const std::vector<XmlNode>& any = draft.money.empty() ? draft.other : draft.money;
  // The edits from 4 on need a money line and a line that moves no money.
  const int roll = below(draft.money.empty() || draft.other.empty() ? 4 : 14);
  std::string what;
  if (roll == 0) {
    return {draft.lines(), "unchanged", true};
  } else if (roll == 1) {
    pick(any, below).setAttribute("cdigest", "改过的摘要");
    what = "a text";
  } else if (roll == 2) {
    XmlNode line = pick(any, below);
    line.setAttribute("cbill", "王总");
    line.setAttribute("ccashier", "王总");
    what = "the maker and cashier";
  } else if (roll == 3) {
    XmlNode line = pick(any, below);
    const char* side = sideOf(line);
    line.setAttribute(side, below(2) ? amountOf(line, side).toString() + "01" : "900000000000000.01");
    what = "an amount that is none";
  } else if (roll == 4) {
    // An expense line moved to the expense account beside it.
    XmlNode line = pick(draft.other, below);
    const std::string code = line.attribute("ccode");
    if (code == "660201" || code == "660202") line.setAttribute("ccode", code == "660201" ? "660202" : "660201");
    what = "the account of a line that moves no money";
  } else if (roll == 5) {
    XmlNode line = pick(draft.other, below);
    splitInTwo(draft, line);
    what = "a split of a line that moves no money";
  } else if (roll == 6) {
    // A cent more paid, the voucher kept balanced by its other line.
    XmlNode line = pick(draft.money, below);
    const char* side = sideOf(line);
    shift(line, side, kCent);
    shift(pick(draft.other, below, &line), std::string(side) == "md" ? "mc" : "md", kCent);
    what = "the amount of a money line";
  } else if (roll == 7) {
    XmlNode line = pick(draft.money, below);
    const std::string debit = line.attribute("md");
    line.setAttribute("md", line.attribute("mc"));
    line.setAttribute("mc", debit);
    what = "the side of a money line";
  } else if (roll == 8) {
    XmlNode line = pick(draft.money, below);
    const bool foreign = !line.attribute("cexch_name").empty();
    line.setAttribute("cexch_name", foreign && below(2) ? "人民币" : "美元");
    line.setAttribute(foreignOf(sideOf(line)), line.attribute(sideOf(line)));
    what = "the currency of a money line";
  } else if (roll == 9) {
    XmlNode line = pick(draft.money, below);
    shift(line, foreignOf(sideOf(line)), below(2) ? kCent : -kCent);
    what = "the foreign amount of a money line";
  } else if (roll == 10) {
    XmlNode line = pick(draft.money, below);
    const std::string settle = line.attribute("csettle");
    line.setAttribute("csettle", settle == "2" ? "3" : settle == "3" ? "" : "2");
    what = "the settle style of a money line";
  } else if (roll == 11) {
    XmlNode line = pick(draft.money, below);
    const std::string cheque = line.attribute("cn_id");
    line.setAttribute("cn_id", cheque.empty() ? "ZP0131001" : below(2) ? "" : " " + cheque);
    what = "the cheque number of a money line";
  } else if (roll == 12) {
    XmlNode line = pick(draft.money, below);
    line.setAttribute("ccode", line.attribute("ccode") == "1001" ? "1002" : "1001");
    what = "the account of a money line";
  } else {
    takeBack(draft, pick(draft.money, below), pick(draft.other, below));
    what = "two added lines taking back a payment";
  }
  return {draft.lines(), what, false};
}

}  // namespace corvane
