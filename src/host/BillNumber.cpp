/*
 * Builds voucher numbers from a filled numbering format and keeps the running serial per card and
 * prefix in BillNumberSeed. InitBill reads the card's stored format and binds the connection, and
 * every later call requires that binding. GetNumber joins the text of the 前缀 parts into a prefix
 * and reads the first serial and digit count from the root. It then either draws a serial in a
 * transaction, by update or insert and then read back, or only computes the next one without
 * writing. The number is the prefix followed by the serial, padded with zeros.
 */
#include "host/BillNumber.h"

#include <optional>
#include <string_view>

#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/tsql/SqlLiteral.h"
#include "platform/xml/XmlDocument.h"

namespace corvane {

namespace {

constexpr int kDefaultSerialDigits = 4;
constexpr std::int32_t kDefaultFirstSerial = 1;

// For example, 7 gives "07" and 12 gives "12".
std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// The date seed written by a format of the tokens YYYY, YY, MM and DD; an empty seed gives
// empty text.
std::string formatDate(const std::string& seed, const std::string& format) {
  // An empty seed leaves the date out entirely, so a loan format with no date yields prefix "JK"
  // alone.
  if (seed.empty()) return {};
  const std::optional<DateTime> date = DateTime::parse(seed);
  if (!date) throw RuntimeError(errnum::kTypeMismatch, "The voucher date '" + seed + "' is no date.");
  // Upper-casing lets lower-case tokens match; characters outside the tokens are copied, also
  // upper-cased.
  const std::string pattern = toUpperAscii(format);
  const std::string year = std::to_string(date->year);
  const struct {
    std::string_view token;
    std::string value;
  } tokens[] = {{"YYYY", year},
                {"YY", year.substr(year.size() - 2)},
                {"MM", twoDigits(date->month)},
                {"DD", twoDigits(date->day)}};
  std::string text;
  for (std::size_t at = 0; at < pattern.size();) {
    bool replaced = false;
    for (const auto& token : tokens) {
      // The count is clamped at the text's end, so a token cut off there does not match.
      if (pattern.compare(at, token.token.size(), token.token) == 0) {
        text += token.value;
        at += token.token.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) text += pattern[at++];
  }
  return text;
}

std::string partText(const XmlNode& part) {
  const std::string kind = part.attribute("对象名称");
  if (kind == "常量") return part.attribute("内容");
  if (kind == "日期") return formatDate(part.attribute("种子"), part.attribute("格式"));
  return part.attribute("种子");
}

std::int32_t wholeNumberAttribute(const XmlNode& node, std::string_view name, std::int32_t fallback) {
  const std::string text = node.attribute(name);
  // Missing or empty text takes the fallback; any other text goes through CLng.
  return text.empty() ? fallback : CLng(Variant(text));
}

std::string padded(std::int32_t serial, int digits) {
  std::string text = std::to_string(serial);
  // A serial longer than `digits` is kept whole. For example, 12345 with 4 digits stays "12345"
  // and 5 gives "0005".
  if (static_cast<int>(text.size()) < digits) text.insert(0, digits - text.size(), '0');
  return text;
}

class EmbeddedBillNumber final : public BillNumber {
 public:
  // The card is a quoted literal. A failed lookup returns before any assignment, so an earlier
  // binding stays in place.
  bool InitBill(db::Connection& connection, const std::string& cardNumber) override {
    db::Recordset rs;
    rs.open("Select FormatXml From BillNumberFormat Where CardNumber = " + db::quoteLiteral(cardNumber), connection);
    if (rs.eof()) return false;
    connection_ = &connection;
    card_ = cardNumber;
    format_ = CStr(rs.field("FormatXml").value());
    return true;
  }

  std::string GetBillFormat() override {
    requireInit();
    return format_;
  }

  std::string GetNumber(const std::string& filledFormat, bool& take) override {
    requireInit();
    XmlDocument format;
    if (!format.loadXML(filledFormat)) {
      throw RuntimeError(errnum::kInvalidArgument, "The numbering format is not well-formed XML.");
    }
    const XmlNode root = format.documentElement();
    std::string prefix;
    // Every part, date parsing included, is worked out before any draw, so a bad date throws with
    // nothing drawn.
    for (const XmlNode& part : root.selectNodes("前缀")) prefix += partText(part);
    const std::int32_t first = wholeNumberAttribute(root, "起始值", kDefaultFirstSerial);
    const int digits = wholeNumberAttribute(root, "流水号长度", kDefaultSerialDigits);
    // The comparison ignores case, so "TRUE" also counts. Forcing `take` false tells the caller
    // that nothing was drawn.
    if (equalsIgnoringCase(root.attribute("允许手工修改"), "true")) take = false;
    const std::int32_t serial = take ? drawSerial(prefix, first) : nextSerial(prefix, first);
    return prefix + padded(serial, digits);
  }

 private:
  void requireInit() const {
    if (connection_ == nullptr) {
      raiseObjectMissing("The numbering has no voucher card.");
    }
  }

  // Serials count per card and per prefix text, so January and February prefixes run separately.
  std::string seedFilter(const std::string& prefix) const {
    return " Where CardNumber = " + db::quoteLiteral(card_) + " And SeedPrefix = " + db::quoteLiteral(prefix);
  }

  std::optional<std::int32_t> lastSerial(const std::string& prefix) const {
    db::Recordset rs;
    rs.open("Select LastSerial From BillNumberSeed" + seedFilter(prefix), *connection_);
    if (rs.eof()) return std::nullopt;
    return CLng(rs.field("LastSerial").value());
  }

  std::int32_t nextSerial(const std::string& prefix, std::int32_t first) const {
    const std::optional<std::int32_t> last = lastSerial(prefix);
    // A prefix with no seed row shows the first serial and creates nothing.
    return last ? *last + 1 : first;
  }

  // The write lock taken by the update (or by the transaction's begin) keeps every other
  // connection out until the serial is read back and committed.
  std::int32_t drawSerial(const std::string& prefix, std::int32_t first) {
    db::Transaction transaction = db::Transaction::joinOrBegin(*connection_);
    // A zero affected-row count means the prefix has no seed row yet, so the first serial is
    // inserted and becomes this draw's serial.
    if (connection_->execute("Update BillNumberSeed Set LastSerial = LastSerial + 1" + seedFilter(prefix)) == 0) {
      connection_->execute("Insert Into BillNumberSeed (CardNumber, SeedPrefix, LastSerial) Values (" +
                           db::quoteLiteral(card_) + ", " + db::quoteLiteral(prefix) + ", " + std::to_string(first) +
                           ")");
    }
    // A row exists here after either the update or the insert, so the optional always holds a
    // value.
    const std::int32_t serial = *lastSerial(prefix);
    transaction.commit();
    return serial;
  }

  // Not owned; the caller's connection must outlive the component and stay open.
  db::Connection* connection_ = nullptr;
  std::string card_;
  std::string format_;
};

}  // namespace

std::unique_ptr<BillNumber> createBillNumber() { return std::make_unique<EmbeddedBillNumber>(); }

}  // namespace corvane
