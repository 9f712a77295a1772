/*
 * Builds one subsystem's menu as XML from the system database. `LoadMenu1` reads every `UA_Menu`
 * row of the subsystem in menu order. It then decides whether the user sees everything: either no
 * rights filter was asked for, or the user holds ADMIN. Otherwise it collects the rights the user
 * holds directly or through a group. Entries are grouped under the top-level folders they belong
 * to. The navigator keeps only a reference to the connection, so the connection must outlive it,
 * and each call runs its own queries without caching anything.
 */
#include "host/Navigator.h"

#include <vector>

#include "platform/com/AsciiText.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "platform/xml/XmlDocument.h"

namespace corvane {

namespace {

using db::quoteLiteral;

// A NULL field reads as empty text, so a NULL `cParent_ID` and an empty one both mark a top-level
// folder.
std::string text(const Variant& value) { return value.isNull() ? std::string() : CStr(value); }

// One `UA_Menu` row: `parent` is empty for a folder, and `auth` is the right code an entry needs.
struct MenuEntry {
  std::string id;
  std::string parent;
  std::string caption;
  std::string auth;
  std::string url;
};

class EmbeddedNavigator final : public Navigator {
 public:
  explicit EmbeddedNavigator(db::Connection& connection) : connection_(connection) {}

  std::string LoadMenu1(bool byRights, const std::string& subsystem, const std::string& accountId,
                        const std::string& year, const std::string& userId, const std::string&) override {
    const std::vector<MenuEntry> entries = readEntries(subsystem);
    // Short-circuit: when `byRights` is false, neither rights query runs; when ADMIN is held, the
    // rights list is never read.
    const bool seesAll = !byRights || holdsAdmin(accountId, year, userId);
    const std::vector<std::string> rights = seesAll ? std::vector<std::string>{} : heldRights(accountId, year, userId);
    XmlDocument menu;
    XmlNode nodes = menu.createDocumentElement("nodes");
    // Only entries with an empty parent become folders, and only direct children of a folder
    // become items. With rows A (no parent), B (parent A) and C (parent B), A is shown with B, and
    // C never appears.
    for (const MenuEntry& folder : entries) {
      if (!folder.parent.empty()) continue;
      std::vector<const MenuEntry*> shown;
      for (const MenuEntry& entry : entries) {
        if (entry.parent == folder.id && (seesAll || contains(rights, entry.auth))) {
          shown.push_back(&entry);
        }
      }
      // A folder with no visible entries is dropped, so a user holding no matching right gets an
      // empty `<nodes>` element.
      if (shown.empty()) continue;
      XmlNode folderNode = nodes.appendElement("node");
      folderNode.setAttribute("id", folder.id);
      folderNode.setAttribute("caption", folder.caption);
      for (const MenuEntry* entry : shown) {
        XmlNode node = folderNode.appendElement("node");
        node.setAttribute("id", entry->id);
        node.setAttribute("caption", entry->caption);
        node.setAttribute("url", entry->url);
        node.setAttribute("auth", entry->auth);
      }
    }
    return nodes.xml();
  }

 private:
  // The match ignores case, so a held right "view" satisfies an entry whose `auth` is "VIEW".
  static bool contains(const std::vector<std::string>& rights, const std::string& code) {
    for (const std::string& right : rights) {
      if (equalsIgnoringCase(right, code)) return true;
    }
    return false;
  }

  std::vector<MenuEntry> readEntries(const std::string& subsystem) {
    db::Recordset rs;
    // Sorting by `iOrder`, with ties broken by `cMenu_ID`, fixes the order of both folders and
    // items in the XML.
    rs.open("SELECT cMenu_ID, cParent_ID, cCaption, cAuth_ID, cUrl FROM vqsystem..UA_Menu WHERE cSub_ID=" +
                quoteLiteral(subsystem) + " ORDER BY iOrder, cMenu_ID",
            connection_);
    std::vector<MenuEntry> entries;
    for (; !rs.eof(); rs.moveNext()) {
      entries.push_back({text(rs.field("cMenu_ID").value()), text(rs.field("cParent_ID").value()),
                         text(rs.field("cCaption").value()), text(rs.field("cAuth_ID").value()),
                         text(rs.field("cUrl").value())});
    }
    return entries;
  }

  // The rights held in the account-year by the user himself or by one of his groups.
  std::string heldRightsQuery(const std::string& select, const std::string& accountId, const std::string& year,
                              const std::string& userId) const {
    // The year goes through `CInt`, so it is written as a number rather than a quoted literal.
    // Group rows (`iIsUser=0`) count when their `cUser_ID` is one of the user's groups in
    // `UA_Role`.
    return select + " FROM vqsystem..UA_HoldAuth WHERE cAcc_ID=" + quoteLiteral(accountId) +
           " AND iYear=" + std::to_string(CInt(Variant(year))) +
           " AND ((iIsUser=1 AND cUser_ID=" + quoteLiteral(userId) +
           ") OR (iIsUser=0 AND cUser_ID IN (SELECT cgroup_id FROM vqsystem..UA_Role WHERE cUser_id=" +
           quoteLiteral(userId) + ")))";
  }

  bool holdsAdmin(const std::string& accountId, const std::string& year, const std::string& userId) {
    db::Recordset rs;
    // The ADMIN test is appended after the closing parenthesis, so it applies to user rows and
    // group rows alike.
    rs.open(heldRightsQuery("SELECT Count(*) AS n", accountId, year, userId) + " AND cAuth_ID='ADMIN'", connection_);
    // `Count(*)` always yields exactly one row, so `n` is read without an eof check.
    return CLng(rs.field("n").value()) > 0;
  }

  std::vector<std::string> heldRights(const std::string& accountId, const std::string& year,
                                      const std::string& userId) {
    db::Recordset rs;
    rs.open(heldRightsQuery("SELECT DISTINCT cAuth_ID", accountId, year, userId), connection_);
    std::vector<std::string> rights;
    // DISTINCT lists each right once even when it is held both personally and through groups.
    // Field 0 is `cAuth_ID`.
    for (; !rs.eof(); rs.moveNext()) rights.push_back(text(rs.field(0).value()));
    return rights;
  }

  db::Connection& connection_;
};

}  // namespace

// The caller owns the result, and the connection must stay open for as long as it is used.
std::unique_ptr<Navigator> createNavigator(db::Connection& connection) {
  return std::make_unique<EmbeddedNavigator>(connection);
}

}  // namespace corvane
