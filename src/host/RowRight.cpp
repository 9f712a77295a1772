#include "host/RowRight.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"
#include "platform/com/Variant.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"

namespace corvane {

namespace {

using db::quoteLiteral;

// SQLite's NOCASE order, which the grant tables' columns are declared with: ASCII letters fold,
// other bytes compare unsigned, and a text that is the start of another comes first.
int compareNoCase(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t at = 0; at < common; ++at) {
    const auto x = static_cast<unsigned char>(toLowerAscii(a[at]));
    const auto y = static_cast<unsigned char>(toLowerAscii(b[at]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Select 'a' Union Select 'b': fits after "Select N'' Union" inside IN (...).
std::string selectList(const std::vector<std::string>& ids) {
  std::string list;
  for (const std::string& id : ids) list += (list.empty() ? "Select " : " Union Select ") + quoteLiteral(id);
  return list;
}

// What the account says about one user: the controlled objects and every grant the user holds
// himself or through his groups, read at once so that each question is answered from memory.
struct UserGrants {
  struct Object {
    std::string name;
    bool controlled;
  };
  struct Grant {
    std::string object;
    std::string key;
    std::string id;
    std::optional<std::string> userName;  // for a "user" grant: the granted user's name, if he exists
  };
  std::vector<Object> objects;
  std::vector<Grant> grants;
};

// One statement reads it all: the objects (kind 0), then the user's own grants and his groups' in
// the groups' order (kind 1), as two index searches joined, with no temporary b-tree for an OR of
// an IN list as "holder is the user or in his groups" would take.
UserGrants readGrants(db::Connection& connection, const std::string& userId) {
  const std::string grants = "select 1, g.cBusObject, null, g.cKey, g.cObjectID, u.cUser_Name from ";
  const std::string userName = " left join vqsystem..UA_User u on u.cUser_ID = g.cObjectID";
  db::Recordset rs;
  rs.open("select 0, cBusObject, bControl, null, null, null from RowRightObject union all " + grants +
              "RowRightGrant g" + userName + " where g.iIsUser = 1 and g.cHolder_ID = " + quoteLiteral(userId) +
              " union all " + grants +
              "vqsystem..UA_Role r inner join RowRightGrant g on g.cHolder_ID = r.cgroup_id and g.iIsUser = 0" +
              userName + " where r.cUser_id = " + quoteLiteral(userId),
          connection);
  UserGrants read;
  for (; !rs.eof(); rs.moveNext()) {
    const std::string object = CStr(rs.field(1).value());
    if (CLng(rs.field(0).value()) == 0) {
      read.objects.push_back({object, CBool(rs.field(2).value())});
      continue;
    }
    const Variant& name = rs.field(5).value();
    read.grants.push_back({object, CStr(rs.field(3).value()), CStr(rs.field(4).value()),
                           name.isNull() ? std::nullopt : std::optional<std::string>(CStr(name))});
  }
  return read;
}

class EmbeddedRowRight final : public RowRight {
 public:
  // The grants are read here, on the connection the thread serves a request of the account on,
  // else on a pooled connection that goes back at once: every question of this service is then
  // answered without the database.
  void init(const std::string& connectString, const std::string& userId) override {
    answers_.clear();
    if (db::Connection* request = db::requestConnection(connectString)) {
      grants_ = readGrants(*request, userId);
      return;
    }
    const db::PooledConnection connection = db::ConnectionPool::shared().acquire(connectString);
    grants_ = readGrants(*connection, userId);
  }

  // Each answer is made once: a request asks the same questions for every table it narrows.
  std::string GetAuthString(const std::string& businessObject, const std::string& a2,
                            const std::string& /*a3*/) override {
    if (!grants_) throw RuntimeError(db::kErrObjectClosed, "Operation is not allowed when the object is closed.");
    const auto [known, asked] = answers_.try_emplace(toLowerAscii(businessObject) + '\0' + toLowerAscii(a2));
    if (asked) known->second = answer(businessObject, a2);
    return known->second;
  }

 private:
  std::string answer(const std::string& businessObject, const std::string& a2) const {
    if (!isControlled(businessObject)) return "";
    const std::vector<std::string> ids = grantedIds(businessObject, a2);
    if (ids.empty()) return "1=2";
    return equalsIgnoringCase(businessObject, "fitem") ? selectList(ids) : db::quoteLiterals(ids);
  }

  bool isControlled(const std::string& object) const {
    return std::ranges::any_of(grants_->objects, [&object](const UserGrants::Object& listed) {
      return listed.controlled && compareNoCase(listed.name, object) == 0;
    });
  }

  // The distinct ids granted for `object` (under `key` when one is given), in NOCASE order; a
  // "user" grant as the granted user's name, and none for a user who does not exist.
  std::vector<std::string> grantedIds(const std::string& object, const std::string& key) const {
    const bool users = equalsIgnoringCase(object, "user");
    std::vector<std::string> ids;
    for (const UserGrants::Grant& grant : grants_->grants) {
      if (compareNoCase(grant.object, object) != 0) continue;
      if (!key.empty() && compareNoCase(grant.key, key) != 0) continue;
      if (!users) {
        ids.push_back(grant.id);
      } else if (grant.userName) {
        ids.push_back(*grant.userName);
      }
    }
    const auto before = [](const std::string& a, const std::string& b) { return compareNoCase(a, b) < 0; };
    const auto same = [](const std::string& a, const std::string& b) { return compareNoCase(a, b) == 0; };
    std::stable_sort(ids.begin(), ids.end(), before);
    ids.erase(std::unique(ids.begin(), ids.end(), same), ids.end());
    return ids;
  }

  std::optional<UserGrants> grants_;
  std::map<std::string, std::string> answers_;  // by object and key, in lower case
};

}  // namespace

std::unique_ptr<RowRight> CreateRowRight() { return std::make_unique<EmbeddedRowRight>(); }

}  // namespace corvane
