#include "host/RowRight.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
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
#include "platform/db/RightsVersion.h"
#include "platform/tsql/SqlLiteral.h"

namespace corvane {

namespace {

using db::quoteLiteral;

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

bool isControlled(const UserGrants& read, const std::string& object) {
  return std::ranges::any_of(read.objects, [&object](const UserGrants::Object& listed) {
    return listed.controlled && compareNoCase(listed.name, object) == 0;
  });
}

// The distinct ids granted for `object` (under `key` when one is given), in NOCASE order; a
// "user" grant as the granted user's name, and none for a user who does not exist.
std::vector<std::string> grantedIds(const UserGrants& read, const std::string& object, const std::string& key) {
  const bool users = equalsIgnoringCase(object, "user");
  std::vector<std::string> ids;
  for (const UserGrants::Grant& grant : read.grants) {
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

std::string answerOf(const UserGrants& read, const std::string& businessObject, const std::string& a2) {
  if (!isControlled(read, businessObject)) return "";
  const std::vector<std::string> ids = grantedIds(read, businessObject, a2);
  if (ids.empty()) return "1=2";
  return equalsIgnoringCase(businessObject, "fitem") ? selectList(ids) : db::quoteLiterals(ids);
}

// A user's grants and the answers made from them, shared by every service that takes them. Each
// answer is made once: every request asks the same questions. Thread-safe.
class AnsweredGrants {
 public:
  explicit AnsweredGrants(UserGrants read) : read_(std::move(read)) {}

  std::string answer(const std::string& businessObject, const std::string& a2) {
    const std::string question = toLowerAscii(businessObject) + '\0' + toLowerAscii(a2);
    const std::lock_guard lock(mutex_);
    const auto [known, asked] = answers_.try_emplace(question);
    if (asked) known->second = answerOf(read_, businessObject, a2);
    return known->second;
  }

 private:
  const UserGrants read_;
  std::mutex mutex_;
  std::map<std::string, std::string> answers_;  // by object and key, in lower case
};

// The grants read for a user, kept across requests while the account's rights version stays
// what it was when they were read (db::rightsVersion), by the account's connection string and the
// user. Thread-safe.
class KeptGrants {
 public:
  static KeptGrants& shared() {
    static KeptGrants kept;
    return kept;
  }

  std::shared_ptr<AnsweredGrants> find(const std::string& account, const std::string& userId,
                                       const std::string& version) const {
    const std::lock_guard lock(mutex_);
    const auto found = byUser_.find({account, userId});
    return found != byUser_.end() && found->second.version == version ? found->second.grants : nullptr;
  }

  void keep(const std::string& account, const std::string& userId, const std::string& version,
            std::shared_ptr<AnsweredGrants> grants) {
    const std::lock_guard lock(mutex_);
    if (byUser_.size() >= kMostKept) byUser_.clear();
    byUser_[{account, userId}] = {version, std::move(grants)};
  }

 private:
  static constexpr std::size_t kMostKept = 1000;  // users of all accounts; then all are read again
  struct Kept {
    std::string version;
    std::shared_ptr<AnsweredGrants> grants;
  };
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Kept> byUser_;
};

// The user's grants on `connection`: those kept under the account's present rights version, else
// read afresh, and kept when the account keeps its rights version whole. The version is read
// before the grants, so that grants read after a change are never kept under the version before
// it; a version that cannot be read keeps nothing.
std::shared_ptr<AnsweredGrants> grantsOf(db::Connection& connection, const std::string& account,
                                         const std::string& userId) {
  const std::optional<std::string> version = db::rightsVersion(connection);
  if (version) {
    if (std::shared_ptr<AnsweredGrants> kept = KeptGrants::shared().find(account, userId, *version)) return kept;
  }
  auto grants = std::make_shared<AnsweredGrants>(readGrants(connection, userId));
  if (version && db::rightsVersionKept(connection)) KeptGrants::shared().keep(account, userId, *version, grants);
  return grants;
}

class EmbeddedRowRight final : public RowRight {
 public:
  // The grants are taken on the connection the thread serves a request of the account on, else on
  // a pooled connection that goes back at once: every question of this service is then answered
  // without the database.
  void init(const std::string& connectString, const std::string& userId) override {
    if (db::Connection* request = db::requestConnection(connectString)) {
      grants_ = grantsOf(*request, connectString, userId);
      return;
    }
    const db::PooledConnection connection = db::ConnectionPool::shared().acquire(connectString);
    grants_ = grantsOf(*connection, connectString, userId);
  }

  std::string GetAuthString(const std::string& businessObject, const std::string& a2,
                            const std::string& /*a3*/) override {
    if (!grants_) throw RuntimeError(db::kErrObjectClosed, "Operation is not allowed when the object is closed.");
    return grants_->answer(businessObject, a2);
  }

 private:
  std::shared_ptr<AnsweredGrants> grants_;
};

}  // namespace

std::unique_ptr<RowRight> createRowRight() { return std::make_unique<EmbeddedRowRight>(); }

}  // namespace corvane
