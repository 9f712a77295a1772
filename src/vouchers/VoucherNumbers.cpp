#include "vouchers/VoucherNumbers.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"
#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/PubCommon.h"
#include "request/RequestFrame.h"
#include "request/Values.h"

namespace corvane {

namespace {

// What reading a missing attribute into a text gave: "Invalid use of Null".
constexpr std::int32_t kInvalidUseOfNull = 94;

// An attribute of the host's numbering format, which must carry it: a missing one is Invalid use
// of Null (94), as reading it as Null was.
std::string formatAttribute(const XmlNode& node, std::string_view name) {
  const std::optional<std::string> value = node.findAttribute(name);
  if (!value) throw RuntimeError(kInvalidUseOfNull, "Invalid use of Null");
  return *value;
}

bool allowsManualNumbers(const XmlDocument& format) {
  return equalsIgnoringCase(format.documentElement().attribute("允许手工修改"), "true");
}

std::unique_ptr<BillNumber> initBill(FuncCall& call, const std::string& card) {
  std::unique_ptr<BillNumber> bill = call.host().billNumber();
  if (!bill->InitBill(call.connection, card)) raiseMessageNumbered(0, "Z7.Corvane.0099");
  return bill;
}

void loadFormat(XmlDocument& document, BillNumber& bill) {
  if (!document.loadXML(bill.GetBillFormat())) raiseMessageNumbered(0, "Z7.Corvane.0100");
}

// The head row of the voucher sent, as a stored record set or as a head; no node when there is none.
XmlNode voucherHeadRow(const FuncInput& input) {
  for (const char* path : {"in/voucher/rs:data/z:row", "in/voucher/head/z:row"}) {
    const std::vector<XmlNode> rows = input.elements(path);
    if (!rows.empty()) return rows.front();
  }
  return XmlNode();
}

// A field whose name ends in "date" (any case) holding a date-time keeps its date part.
std::string seedValue(const std::string& field, std::string value) {
  const bool dateField =
      field.size() >= 4 && equalsIgnoringCase(std::string_view(field).substr(field.size() - 4), "date");
  if (dateField) value = value.substr(0, value.find('T'));
  return value;
}

void fillSeeds(XmlDocument& format, const XmlNode& head) {
  for (XmlNode part : format.selectNodes("//单据编号/前缀")) {
    if (formatAttribute(part, "对象名称") == "远程号") continue;
    const std::string field = formatAttribute(part, "源表字段名");
    // A format that seeds from the head needs one (91 without it).
    part.setAttribute("种子", seedValue(field, FuncInput(head).optionalAttribute(field)));
  }
}

}  // namespace

void answerNumberFormat(FuncCall& call) {
  const std::string card = FuncInput(call.func).text("in/type");
  const std::unique_ptr<BillNumber> bill = initBill(call, card);
  loadFormat(call.reply, *bill);
}

void answerVoucherNumber(FuncCall& call) {
  const FuncInput input(call.func);
  const std::string card = input.text("in/type");
  const std::optional<std::string> takeSent = input.findText("in/true");
  bool take = takeSent && CBool(Variant(*takeSent));
  const XmlNode head = voucherHeadRow(input);
  const std::unique_ptr<BillNumber> bill = initBill(call, card);
  XmlDocument format;
  loadFormat(format, *bill);
  fillSeeds(format, head);
  std::string number = bill->GetNumber(format.xml(), take);
  if (allowsManualNumbers(format)) number.clear();
  if (number.empty()) raiseMessageNumbered(0, "Z7.Corvane.0107");
  loadReply(call.reply, std::string(kXmlDeclaration) + "<vchno>" + XmlEncode(number) + "</vchno>");
}

bool serveNumberFormat(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "VchNoFormatGet", "Z7.Corvane.0109", [&] { answerNumberFormat(call); });
}

bool serveVoucherNumber(FuncCall& call) {
  return pub::kMembers.answer(call.reply, "VchNoGet", "Z7.Corvane.0108", [&] { answerVoucherNumber(call); });
}

}  // namespace corvane
