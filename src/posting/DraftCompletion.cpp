/*
 * Fills or clears the auxiliary columns of a draft voucher table according to the flags of each
 * line's account in the chart of accounts. UpdateItemClass first reads every line's account, item,
 * department and person in inid order. For each line with a known account, Completion then issues
 * updates keyed on the account code, narrowed by the line's original item, person or department.
 * Each update therefore reaches every line of that account that has the same key. Last, lines in
 * the currency marked iotherused = -1 lose their currency name and foreign amounts. Completion
 * holds references to the connection and table name, so it must not outlive them.
 */
#include "posting/DraftCompletion.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane {

namespace {

// The bcDefine1–16 flags of the account govern cDefine1–16 of the lines.
constexpr int kUserDefinedFields = 16;

struct DraftLineKeys {
  std::string account;
  Variant item, department, person;
};

// The keys are read once, before any update, so later lines are completed by the values they had
// at the start, even after an earlier line's updates have changed them.
std::vector<DraftLineKeys> readLines(db::Connection& connection, const std::string& table) {
  std::vector<DraftLineKeys> lines;
  for (db::Recordset rs =
           sql::openReadOnly(connection, "select ccode,citem_id,cdept_id,cperson_id from " + table + " order by inid");
       !rs.eof(); rs.moveNext()) {
    lines.push_back({NullToStr(rs.field("ccode").value()), rs.field("citem_id").value(), rs.field("cdept_id").value(),
                     rs.field("cperson_id").value()});
  }
  return lines;
}

struct AccountAuxiliaries {
  std::string itemClass;
  std::string itemClassName;
  bool person = false, department = false, customer = false, vendor = false;
  bool userDefined[kUserDefinedFields] = {};
};

// Answers false when the code has no account; the left join still finds an account without an item
// class, giving "" as its class and class name.
bool readAccount(db::Connection& connection, const std::string& code, AccountAuxiliaries& account) {
  std::string flags;
  for (int i = 1; i <= kUserDefinedFields; ++i) flags += ",bcDefine" + std::to_string(i);
  const db::Recordset rs = sql::openReadOnly(
      connection,
      "select isnull(cass_item,'') as cass_item,ccode,isnull(fitem.citem_name,'') as citem_name" + flags +
          ",bcus,bsup,bperson,bdept from code left join fitem on code.cass_item=fitem.citem_class where ccode=" +
          db::quoteLiteral(code));
  if (rs.eof()) return false;
  account.itemClass = NullToStr(rs.field("cass_item").value());
  account.itemClassName = NullToStr(rs.field("citem_name").value());
  account.person = NullToBool(rs.field("bperson").value());
  account.department = NullToBool(rs.field("bdept").value());
  account.customer = NullToBool(rs.field("bcus").value());
  account.vendor = NullToBool(rs.field("bsup").value());
  for (int i = 0; i < kUserDefinedFields; ++i) {
    account.userDefined[i] = NullToBool(rs.field("bcDefine" + std::to_string(i + 1)).value());
  }
  return true;
}

// The item table of an item class: the class becomes part of a table name, so it must be plain.
std::string itemTableOf(const std::string& itemClass) {
  // An empty class is refused as well; the unsigned char argument keeps isalnum defined for bytes
  // above 127. Class "01" gives the table fitemss01.
  const bool plain = !itemClass.empty() && std::all_of(itemClass.begin(), itemClass.end(),
                                                       [](unsigned char c) { return std::isalnum(c) || c == '_'; });
  if (!plain) throw RuntimeError(errnum::kInvalidArgument, "The item class " + itemClass + " is not a plain name.");
  return "fitemss" + itemClass;
}

// "= 'x'" for a value, "Is Null" for a missing one.
std::string matches(const Variant& value) {
  return value.isNull() ? std::string(" Is Null") : " = " + db::quoteLiteral(NullToStr(value));
}

std::string literalOrNull(const Variant& value) {
  return value.isNull() ? std::string("Null") : db::quoteLiteral(NullToStr(value));
}

class Completion {
 public:
  Completion(db::Connection& connection, const std::string& table) : connection_(connection), table_(table) {}

  // Order matters: the item class and class name are written first, then item, person and
  // department. Customer, vendor and user-defined columns are cleared only where the account's
  // flag is off.
  void completeLine(const DraftLineKeys& line) {
    if (trimSpaces(line.account).empty()) return;
    AccountAuxiliaries account;
    if (!readAccount(connection_, line.account, account)) return;
    const std::string ofAccount = " where ccode=" + db::quoteLiteral(line.account);
    update("citem_class=" + db::quoteLiteral(account.itemClass) +
               ",citemclassname=" + db::quoteLiteral(account.itemClassName),
           ofAccount);
    completeItem(account, line, ofAccount);
    completePersonAndDepartment(account, line, ofAccount);
    if (!account.customer) update("ccus_id=Null,ccus_name=Null", ofAccount);
    if (!account.vendor) update("csup_id=Null,csup_name=Null", ofAccount);
    for (int i = 0; i < kUserDefinedFields; ++i) {
      if (!account.userDefined[i]) update("cDefine" + std::to_string(i + 1) + "=Null", ofAccount);
    }
  }

  // Only the first currency with iotherused = -1 is used; if there is none, the lines keep their
  // currency.
  void clearLocalCurrency() {
    const db::Recordset rs =
        sql::openReadOnly(connection_, "select cexch_name from foreigncurrency where iotherused=-1");
    if (rs.eof()) return;
    update("cexch_name=Null,md_f=0,mc_f=0", " where cexch_name=" + db::quoteLiteral(NullToStr(rs.field(0).value())));
  }

 private:
  void update(const std::string& assignments, const std::string& where) {
    sql::execute(connection_, "update " + table_ + " set " + assignments + where);
  }

  // Without an item class, the item is cleared. Class "ch" (any case) looks the item up in
  // Inventory; any other class looks in its fitemss table. An item not found there gets NULL code
  // and name.
  void completeItem(const AccountAuxiliaries& account, const DraftLineKeys& line, const std::string& ofAccount) {
    const std::string item = NullToStr(line.item);
    const std::string ofItem = ofAccount + " and citem_id=" + db::quoteLiteral(item);
    if (trimSpaces(account.itemClass).empty()) {
      update("citem_id=Null,citem_name=Null", ofItem);
      return;
    }
    const bool inventory = equalsIgnoringCase(account.itemClass, "ch");
    const std::string lookup =
        inventory ? "select cInvCode as code,cInvName as name from Inventory where cInvCode=" + db::quoteLiteral(item)
                  : "select citemcode as code,citemname as name from " + itemTableOf(account.itemClass) +
                        " where citemcode=" + db::quoteLiteral(item);
    const db::Recordset rs = sql::openReadOnly(connection_, lookup);
    const Variant code = rs.eof() ? Variant::null() : rs.field("code").value();
    const Variant name = rs.eof() ? Variant::null() : rs.field("name").value();
    update("citem_id=" + literalOrNull(code) + ",citem_name=" + literalOrNull(name), ofItem);
  }

  // With the person flag, the department is taken from the person's record: it is cleared for
  // lines without a person, and becomes NULL if the person or department is missing. With only the
  // department flag, the person is cleared; with neither flag, both are cleared.
  void completePersonAndDepartment(const AccountAuxiliaries& account, const DraftLineKeys& line,
                                   const std::string& ofAccount) {
    if (account.person) {
      if (line.person.isNull()) {
        update("cdept_id=Null,cdept_name=Null", ofAccount + " and cperson_id is null");
        return;
      }
      const db::Recordset rs = sql::openReadOnly(
          connection_,
          "select d.cdepcode,d.cdepName from person p left join department d on p.cdepcode=d.cdepcode where p.cpersoncode=" +
              db::quoteLiteral(NullToStr(line.person)));
      const Variant code = rs.eof() ? Variant::null() : rs.field("cdepcode").value();
      const Variant name = rs.eof() ? Variant::null() : rs.field("cdepName").value();
      update("cdept_id=" + literalOrNull(code) + ",cdept_name=" + literalOrNull(name),
             ofAccount + " and cperson_id" + matches(line.person));
      return;
    }
    if (account.department) {
      update("cperson_id=Null,cperson_name=Null", ofAccount + " and cdept_id" + matches(line.department));
      return;
    }
    update("cperson_id=Null,cperson_name=Null,cdept_id=Null,cdept_name=Null", ofAccount);
  }

  db::Connection& connection_;
  const std::string& table_;
};

}  // namespace

// All keys are read before the first update, and the currency is cleared only after every line is
// completed.
void UpdateItemClass(db::Connection& connection, const std::string& table) {
  Completion completion(connection, table);
  for (const DraftLineKeys& line : readLines(connection, table)) completion.completeLine(line);
  completion.clearLocalCurrency();
}

}  // namespace corvane
