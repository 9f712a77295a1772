/*
 * Reads loan figures by logging in as demo at date_ and serving XML requests the way a client
 * would. The alert list and the aging report go in one CReport request, one CheckLoanXY per
 * borrower in a CLoan request, and one GetLoanInfo per offer in a CExpense request. Answers are
 * matched to what was asked by position, and any answer that reports an error is noted in
 * unreadable instead of yielding a figure.
 */
#include "support/LoanViews.h"

#include <cctype>
#include <memory>
#include <optional>

#include "app/ClassTable.h"
#include "platform/com/Money.h"
#include "platform/xml/XmlDocument.h"
#include "request/Messages.h"
#include "request/Values.h"

namespace corvane {

namespace {

// Far beyond the amount limit of any borrower, so that "CheckLoanXY" always warns of it and
// names what he would owe with it.
constexpr const char* kOverTheLimit = "1000000000000";

// A missing or unparsable attribute gives nullopt, and the callers count such a row as zero.
std::optional<Currency> amountAt(const XmlNode& row, const char* name) {
  const std::optional<std::string> value = row.findAttribute(name);
  return value ? Currency::parse(*value) : std::nullopt;
}

// The last number of `text` (digits, with a point and a sign).
std::optional<Currency> lastNumber(const std::string& text) {
  // For example, from "owes 1000000001234.50 in all" the first loop stops after the final 0 and
  // the second stops before the space, giving 1000000001234.50; text without a digit gives
  // nullopt.
  std::size_t end = text.size();
  while (end > 0 && !std::isdigit(static_cast<unsigned char>(text[end - 1]))) --end;
  std::size_t begin = end;
  while (begin > 0 && (std::isdigit(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '.' ||
                       text[begin - 1] == '-')) {
    --begin;
  }
  return begin == end ? std::nullopt : Currency::parse(text.substr(begin, end - begin));
}

std::string attribute(const char* name, const std::string& value) {
  // The leading space lets attributes be appended straight after a tag name or after another
  // attribute.
  return std::string(" ") + name + "='" + XmlEncode(value) + "'";
}

}  // namespace

LoanViewFigures LoanViews::read(const std::set<std::string>& borrowers,
                                const std::set<std::tuple<std::string, std::string, std::string>>& offers,
                                std::vector<std::string>& unreadable) const {
  const auto login = account_.logIn("demo", "zh-CN", date_);
  const auto serve = [&](const char* progId, const std::string& funcs) {
    XmlDocument document;
    document.loadXML("<req>" + funcs + "</req>");
    // The handler writes its answers into the same document, under each func's out node, which is
    // where the readers below look.
    StandardClasses().create(progId)->myHandle(login.get(), document);
    return document;
  };
  const auto refused = [&](const XmlNode& func, const std::string& what) {
    // Either error node counts as a refusal, and the caller then skips that answer.
    if (func.selectNodes("out/error | out/err").empty()) return false;
    unreadable.push_back(what + " answers " + func.xml());
    return true;
  };
  LoanViewFigures figures;

  const XmlDocument reports = serve(
      "Corvane.CReport",
      "<func name='loanalertdata'><in><page><current>0</current><rows>0</rows></page><cond/></in></func>"
      "<func name='loanagedata'><in><age><age><row cdays='all' icount='0'/></age></age><type><row name='stritem'" +
          attribute("value", GetResString("Z7.Corvane.0134", "zh-CN")) +
          "/><row name='dtdate' value='2100-01-01'/></type><page><current>0</current><rows>0</rows></page><cond/>"
          "</in></func>");
  const XmlNode alert = reports.selectSingleNode("//func[1]");
  if (!refused(alert, "the alert list")) {
    figures.alerted.emplace();
    for (const XmlNode& row : alert.selectNodes("out/success/data/xml/rs:data/z:row")) {
      (*figures.alerted)[row.attribute("guid")] = amountAt(row, "dbllack").value_or(Currency());
    }
  }
  const XmlNode aging = reports.selectSingleNode("//func[2]");
  // Without anything outstanding the report answers that no loan matches.
  const XmlNode agingError = aging.selectSingleNode("out/error/id");
  // Such an answer is read as an empty aging map rather than as unreadable; refused is then not
  // called, so nothing is noted.
  const bool nothingOutstanding = agingError && agingError.text().ends_with(":1001");
  if (nothingOutstanding || !refused(aging, "the aging report")) {
    figures.aged.emplace();
    for (const XmlNode& row : aging.selectNodes("out/success/data/xml/rs:data/z:row")) {
      (*figures.aged)[row.attribute("ccode")] = amountAt(row, "imoney").value_or(Currency());
    }
  }

  if (!borrowers.empty()) {
    std::string funcs;
    for (const std::string& person : borrowers) {
      funcs += "<func name='CheckLoanXY' goon='1'><in><z:row GUID=''" + attribute("strPersonCode", person) +
               " dtDate='2026-01-31' dblOldMoney='" + kOverTheLimit + "'/></in></func>";
    }
    const XmlDocument limits = serve("Corvane.CLoan", funcs);
    const std::vector<XmlNode> answers = limits.selectNodes("//func");
    auto person = borrowers.begin();
    // Answers are paired with borrowers in the set's sorted order, which is the order their funcs
    // were written; the loop stops at whichever list runs out first.
    for (std::size_t i = 0; i < answers.size() && person != borrowers.end(); ++i, ++person) {
      const std::vector<XmlNode> warnings = answers[i].selectNodes("out/Rows/row");
      const std::optional<Currency> withTheLimit = warnings.empty() ? std::nullopt : lastNumber(warnings.back().text());
      if (refused(answers[i], "the limits of " + *person)) continue;
      if (!withTheLimit) {
        unreadable.push_back("the limits of " + *person + " name no amount owed: " + answers[i].xml());
        continue;
      }
      // Subtracting the amount that was sent leaves what is already owed: a last number of
      // 1000000001234.50 gives 1234.50.
      figures.owed[*person] = *withTheLimit - *Currency::parse(kOverTheLimit);
    }
  }

  if (!offers.empty()) {
    std::string funcs;
    for (const auto& [person, currency, rate] : offers) {
      funcs += "<func name='GetLoanInfo' goon='1'><in" + attribute("strLoanID", person) + " GUID=''" +
               attribute("strBill", currency) + attribute("fltRate", rate) + "/></func>";
    }
    const XmlDocument offered = serve("Corvane.CExpense", funcs);
    const std::vector<XmlNode> answers = offered.selectNodes("//func");
    auto offer = offers.begin();
    for (std::size_t i = 0; i < answers.size() && offer != offers.end(); ++i, ++offer) {
      if (refused(answers[i], "the offer to " + std::get<0>(*offer))) continue;
      // Only answered offers are recorded, so an offer missing from figures.offers was refused.
      // Amounts are keyed by the GUID each row names, and a later row with the same GUID replaces
      // an earlier one.
      figures.offers.insert(*offer);
      for (const XmlNode& row : answers[i].selectNodes("out/Rows/row")) {
        figures.offered[row.attribute("GUID")] = amountAt(row, "dblRetLeave").value_or(Currency());
      }
    }
  }
  return figures;
}

}  // namespace corvane
