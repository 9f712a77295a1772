/*
 * Wraps each component the host hands out so that the fault plan counts, and can fail, every call
 * into it. Each accessor first passes the plan once under the component's name, only then asks the
 * wrapped host to make the component, and returns a wrapper. Each wrapper method passes the plan
 * under the same name before forwarding, so a planned fault throws before the real call runs. For
 * example, getting RowRight and then calling init and GetAuthString counts three "RowRight" calls,
 * and arming 2 fails init before the real init starts.
 */
#include "support/FaultyHost.h"

#include <utility>

namespace corvane {

namespace {

// What every faulty component holds: the plan, its name and the component it forwards to.
template <class Component>
class Faulty {
 public:
  // name is held as a string_view, so the text it views must outlive the wrapper; every name
  // passed here is a string literal.
  Faulty(FaultPlan& plan, std::string_view name, std::unique_ptr<Component> inner)
      : plan_(plan), name_(name), inner_(std::move(inner)) {}

 protected:
  // This is the only way a wrapper reaches its component: counting happens here, once per
  // forwarded call, and a fault thrown by pass leaves the inner component untouched. It is const
  // and plan_ is a reference, so const methods such as GetText are counted too.
  Component& next() const {
    plan_.pass(name_);
    return *inner_;
  }
  FaultPlan& plan() const { return plan_; }
  std::string_view name() const { return name_; }

 private:
  FaultPlan& plan_;
  std::string_view name_;
  std::unique_ptr<Component> inner_;
};

// Derives publicly from the interface and privately from Faulty, so callers see only RowRight
// while next(), plan() and name() stay internal; using Faulty::Faulty takes Faulty's constructor
// as this class's own.
class FaultyRowRight final : public RowRight, Faulty<RowRight> {
 public:
  using Faulty::Faulty;
  void init(const std::string& connectString, const std::string& userId) override {
    next().init(connectString, userId);
  }
  std::string GetAuthString(const std::string& object, const std::string& a2, const std::string& a3) override {
    return next().GetAuthString(object, a2, a3);
  }
};

// Made only by FaultyMessageCatalog::Messages under the catalog's name, so text lookups are
// counted as MessageCatalog calls.
class FaultyTextSource final : public MessageTextSource, Faulty<MessageTextSource> {
 public:
  using Faulty::Faulty;
  std::string GetText(const std::string& id, const std::string& locale) const override {
    return next().GetText(id, locale);
  }
};

class FaultyMessageCatalog final : public MessageCatalog, Faulty<MessageCatalog> {
 public:
  using Faulty::Faulty;
  // Counts one call for Messages itself, then wraps the returned source directly rather than
  // through wrapped, so making the source adds no count. Each GetText on the source counts one
  // more, so Messages followed by two lookups makes three MessageCatalog calls.
  std::unique_ptr<MessageTextSource> Messages() const override {
    return std::make_unique<FaultyTextSource>(plan(), name(), next().Messages());
  }
};

class FaultyMessageFormatter final : public MessageFormatter, Faulty<MessageFormatter> {
 public:
  using Faulty::Faulty;
  std::string FormatText(const std::string& id, const std::vector<std::string>& parameters,
                         const std::string& locale) const override {
    return next().FormatText(id, parameters, locale);
  }
};

class FaultyNavigator final : public Navigator, Faulty<Navigator> {
 public:
  using Faulty::Faulty;
  // The navigator was made for the connection given to FaultyHost::navigator; the wrapper holds no
  // connection of its own and only counts LoadMenu1.
  std::string LoadMenu1(bool byRights, const std::string& subsystem, const std::string& accountId,
                        const std::string& year, const std::string& userId,
                        const std::string& hostContextName) override {
    return next().LoadMenu1(byRights, subsystem, accountId, year, userId, hostContextName);
  }
};

class FaultyReferServer final : public ReferServer, Faulty<ReferServer> {
 public:
  using Faulty::Faulty;
  // The out-parameters (rs, errorText, length, current, count) are filled only by the inner
  // server; when the plan throws first, they keep whatever the caller put in them.
  void GetRefStrRst(LoginContext& login, const std::string& sql, db::Recordset& rs, std::string& errorText,
                    long& length, long& current, long& count) override {
    next().GetRefStrRst(login, sql, rs, errorText, length, current, count);
  }
  void GetData(LoginContext& login, const std::string& key, std::string& match, std::string& order, long& length,
               long& current, long& count, db::Recordset& rs, std::string& errorText) override {
    next().GetData(login, key, match, order, length, current, count, rs, errorText);
  }
  void GetRefItemRst(db::Recordset& rs, db::Recordset& format, LoginContext& login, const std::string& itemClass,
                     std::string& match, std::string& errorText, long& length, long& count, long& current) override {
    next().GetRefItemRst(rs, format, login, itemClass, match, errorText, length, count, current);
  }
  db::Recordset GetTitleFormat(LoginContext& login, const std::string& name) override {
    return next().GetTitleFormat(login, name);
  }
};

class FaultyFieldDef final : public FieldDef, Faulty<FieldDef> {
 public:
  using Faulty::Faulty;
  // init is counted like any other call, so a plan can fail the component's set-up as well as its
  // later lookups.
  bool init(db::Connection& connection, const std::string& userId) override { return next().init(connection, userId); }
  int ValidateAr(int source, int pos, const std::string& name, const std::string& table, const std::string& field,
                 const std::string& value, const std::string& third, bool build) override {
    return next().ValidateAr(source, pos, name, table, field, value, third, build);
  }
  bool GetRefSQL(int source, int pos, const std::string& name, const std::string& table, const std::string& field,
                 const std::string& third, const std::string& value, std::string& sql, std::string& head,
                 std::string& width) override {
    return next().GetRefSQL(source, pos, name, table, field, third, value, sql, head, width);
  }
  bool GetFreeRefSQL(const std::string& name, const std::string& value, std::string& sql, std::string& head,
                     std::string& width) override {
    return next().GetFreeRefSQL(name, value, sql, head, width);
  }
};

class FaultyColumnSet final : public ColumnSet, Faulty<ColumnSet> {
 public:
  using Faulty::Faulty;
  bool init(const std::string& connectString, const std::string& userId) override {
    return next().init(connectString, userId);
  }
  // key and mode are in-out references forwarded as they are; the result and any change to them
  // come from the inner column set.
  std::string getColInfo(std::string& key, std::uint8_t& mode) override { return next().getColInfo(key, mode); }
  bool save(const std::string& settingsXml) override { return next().save(settingsXml); }
};

class FaultyFormTemplate final : public FormTemplate, Faulty<FormTemplate> {
 public:
  using Faulty::Faulty;
  db::Recordset GetTemplateData2(db::Connection& connection, const std::string& cardNumber,
                                 const std::string& templateId) override {
    return next().GetTemplateData2(connection, cardNumber, templateId);
  }
  // An empty optional from the inner template is returned as it is, not treated as a fault.
  std::optional<db::Recordset> GetFixedData(db::Connection& connection, const std::string& templateId) override {
    return next().GetFixedData(connection, templateId);
  }
  std::string GetCompanyLogoImageData(db::Connection& connection) override {
    return next().GetCompanyLogoImageData(connection);
  }
};

class FaultyBillNumber final : public BillNumber, Faulty<BillNumber> {
 public:
  using Faulty::Faulty;
  bool InitBill(db::Connection& connection, const std::string& cardNumber) override {
    return next().InitBill(connection, cardNumber);
  }
  std::string GetBillFormat() override { return next().GetBillFormat(); }
  // take is an out-parameter set only by the inner GetNumber; a fault thrown before the call
  // leaves take as the caller set it.
  std::string GetNumber(const std::string& filledFormat, bool& take) override {
    return next().GetNumber(filledFormat, take);
  }
};

// These wrappers come from the factories FaultyHost::chequeComponents returns, all named
// "ChequeBook", so calls on the database, the common and the book add up under one component name.
class FaultyChequeDatabase final : public ChequeDatabase, Faulty<ChequeDatabase> {
 public:
  using Faulty::Faulty;
  void openDatabase(const std::string& connectString) override { next().openDatabase(connectString); }
  void oclose() override { next().oclose(); }
  // Each access to the connection counts as a call, even when it only fetches the same connection
  // again.
  db::Connection& connection() override { return next().connection(); }
};

class FaultyChequeCommon final : public ChequeCommon, Faulty<ChequeCommon> {
 public:
  using Faulty::Faulty;
  // If database is itself a faulty wrapper, whatever the inner common does with it is counted
  // again, through that wrapper.
  void InitPubs2(const std::string& module, const std::string& hostContext, ChequeDatabase& database,
                 const std::string& accountId, const std::string& loginYear, const std::string& userName,
                 const DateTime& loginDate, const std::string& pubsInitText) override {
    next().InitPubs2(module, hostContext, database, accountId, loginYear, userName, loginDate, pubsInitText);
  }
  const ChequeSession& session() const override { return next().session(); }
  ChequeDatabase& database() override { return next().database(); }
};

class FaultyChequeBook final : public ChequeBook, Faulty<ChequeBook> {
 public:
  using Faulty::Faulty;
  // Setter calls such as setZzLogin and setZzSys count like the rest, so a plan's ordinal can fall
  // on the book's set-up.
  void setZzLogin(LoginContext& login) override { next().setZzLogin(login); }
  void setZzSys(ChequeCommon& common) override { next().setZzSys(common); }
  bool ZPControl(std::string& chequeElement) override { return next().ZPControl(chequeElement); }
  int zpcheck() const override { return next().zpcheck(); }
  std::string zpmsg() const override { return next().zpmsg(); }
  // StartZPDJ and UpdateZPDJ each count one call, so an ordinal can fall on either.
  void StartZPDJ(bool option1, bool option2) override { next().StartZPDJ(option1, option2); }
  void UpdateZPDJ() override { next().UpdateZPDJ(); }
};

class FaultyApprovalFlow final : public ApprovalFlowServer, Faulty<ApprovalFlowServer> {
 public:
  using Faulty::Faulty;
  // Reading the last error text counts as a call too, so a run that asks for it after a failed
  // step has one more call, and an ordinal can fail that read.
  void LastErrorText(std::string& text) const override { next().LastErrorText(text); }
  void SetLogin(LoginContext& login) override { next().SetLogin(login); }
  bool RemoveFromFlow(db::Connection& connection, const std::string& billType, const std::string& billGuid,
                      const std::string& scope) override {
    return next().RemoveFromFlow(connection, billType, billGuid, scope);
  }
  bool AllowChange(db::Connection& connection, const std::string& billType, const std::string& billGuid,
                   const std::string& scope) override {
    return next().AllowChange(connection, billType, billGuid, scope);
  }
  bool IsInFlow(db::Connection& connection, const std::string& billType, const std::string& billGuid,
                const std::string& scope) override {
    return next().IsInFlow(connection, billType, billGuid, scope);
  }
  // Every flow method forwards its arguments in the same order; out-parameters such as billGuids,
  // states, info, all, history and text are filled only by the inner server.
  bool QueryFlow(db::Connection& connection, const std::string& billType, std::vector<std::string>& billGuids,
                 std::vector<std::string>& states) override {
    return next().QueryFlow(connection, billType, billGuids, states);
  }
  bool SubmitToFlow(db::Connection& connection, const std::string& billType, const std::string& billGuid,
                    const std::string& billCode, const std::string& document) override {
    return next().SubmitToFlow(connection, billType, billGuid, billCode, document);
  }
  bool ApproveStep(db::Connection& connection, const std::string& billType, const std::string& billGuid,
                   const std::string& task, const std::string& scope) override {
    return next().ApproveStep(connection, billType, billGuid, task, scope);
  }
  bool UndoStep(db::Connection& connection, const std::string& billType, const std::string& billGuid,
                const std::string& scope) override {
    return next().UndoStep(connection, billType, billGuid, scope);
  }
  void IsFinished(bool& finished) const override { next().IsFinished(finished); }
  bool GetFlowInfo(db::Connection& connection, const std::string& billType, const std::string& billGuid,
                   const std::string& unused, const std::string& scope, bool withApprovers,
                   std::string& info) override {
    return next().GetFlowInfo(connection, billType, billGuid, unused, scope, withApprovers, info);
  }
  bool GetHistory(db::Connection& connection, const std::string& billType, const std::string& billGuid,
                  const std::string& scope, bool& all, db::Recordset& history, std::string& text) override {
    return next().GetHistory(connection, billType, billGuid, scope, all, history, text);
  }
};

class FaultyBudgetChecker final : public BudgetChecker, Faulty<BudgetChecker> {
 public:
  using Faulty::Faulty;
  // The wrapper enforces no order among InitConnection, OpenSystem, GetItem and Check; it counts
  // each one in the order the caller makes them.
  bool InitConnection(db::Connection& connection) override { return next().InitConnection(connection); }
  bool OpenSystem(const std::string& sysId) override { return next().OpenSystem(sysId); }
  std::string LastErrorText() const override { return next().LastErrorText(); }
  BudgetItem GetItem(const std::string& itemCode) override { return next().GetItem(itemCode); }
  BudgetVoucher Check(const BudgetVoucher& voucher) override { return next().Check(voucher); }
};

class FaultyPasswordCodec final : public PasswordCodec, Faulty<PasswordCodec> {
 public:
  using Faulty::Faulty;
  // Encode and matches are const and still counted; a fault thrown from matches reaches the caller
  // as an exception, not as a false answer.
  std::string Encode(const std::string& plain) const override { return next().Encode(plain); }
  bool matches(const std::string& stored, const std::string& typed) const override {
    return next().matches(stored, typed);
  }
};

class FaultyBankPay final : public BankPay, Faulty<BankPay> {
 public:
  using Faulty::Faulty;
  // When the plan fires, the caller gets RuntimeError rather than false with errorText filled;
  // errorText is set only by the inner BankPay.
  bool ImportBill(int source, db::Connection& connection, const XmlDocument& bill, std::string& errorText) override {
    return next().ImportBill(source, connection, bill, errorText);
  }
  bool DeleteBill(int source, db::Connection& connection, const std::string& payRowGuid,
                  std::string& errorText) override {
    return next().DeleteBill(source, connection, payRowGuid, errorText);
  }
  bool WritePZID(int source, db::Connection& connection, const std::string& payRowGuid, const std::string& module,
                 std::string& errorText) override {
    return next().WritePZID(source, connection, payRowGuid, module, errorText);
  }
  bool DeletePZID(int source, db::Connection& connection, const std::string& payRowGuid,
                  std::string& errorText) override {
    return next().DeletePZID(source, connection, payRowGuid, errorText);
  }
};

class FaultyFlowInfo final : public FlowInfo, Faulty<FlowInfo> {
 public:
  using Faulty::Faulty;
  std::string GetNotInAuditUserListSql(std::string& auditor, const std::string& flowKinds,
                                       int& auditCondition) override {
    return next().GetNotInAuditUserListSql(auditor, flowKinds, auditCondition);
  }
  std::string GetAuditUserListSql(std::string& auditor, const std::string& flowKinds, int& auditCondition) override {
    return next().GetAuditUserListSql(auditor, flowKinds, auditCondition);
  }
};

class FaultyVoucherImporter final : public VoucherImporter, Faulty<VoucherImporter> {
 public:
  using Faulty::Faulty;
  bool InitLogin(const LoginContext& login) override { return next().InitLogin(login); }
  // Both TableName overloads, the setter and the getter, count as calls of VoucherImporter.
  void TableName(const std::string& draftTable) override { next().TableName(draftTable); }
  std::string TableName() const override { return next().TableName(); }
  bool Run() override { return next().Run(); }
  // LastErrorNumber and LastErrorText report only the inner importer's errors; an injected fault
  // reaches the caller as RuntimeError and never shows up here.
  std::int32_t LastErrorNumber() const override { return next().LastErrorNumber(); }
  std::string LastErrorText() const override { return next().LastErrorText(); }
};

class FaultyAging final : public Aging, Faulty<Aging> {
 public:
  using Faulty::Faulty;
  // getAge and SaveAge take the caller's login by reference and forward it; the connection the
  // component uses was given when FaultyHost::aging made it.
  std::string getAge(LoginContext& login, const std::string& module) override { return next().getAge(login, module); }
  bool SaveAge(LoginContext& login, const std::string& xml) override { return next().SaveAge(login, xml); }
};

// Passes the plan for the accessor's own call, then wraps what the wrapped host made.
template <class FaultyComponent, class Make>
auto wrapped(FaultPlan& plan, std::string_view name, Make make) {
  // Because pass comes before make(), a fault on the accessor call means the wrapped host never
  // makes the component and nothing is wrapped.
  plan.pass(name);
  // make() returns the inner component as a unique_ptr, which the new wrapper takes over; the
  // deduced return type is a unique_ptr of the faulty type, which each accessor converts to the
  // interface's.
  return std::make_unique<FaultyComponent>(plan, name, make());
}

}  // namespace

std::unique_ptr<RowRight> FaultyHost::rowRight() {
  return wrapped<FaultyRowRight>(plan_, "RowRight", [&] { return target().rowRight(); });
}

std::unique_ptr<MessageCatalog> FaultyHost::messageCatalog() {
  return wrapped<FaultyMessageCatalog>(plan_, "MessageCatalog", [&] { return target().messageCatalog(); });
}

std::unique_ptr<MessageFormatter> FaultyHost::messageFormatter() {
  return wrapped<FaultyMessageFormatter>(plan_, "MessageFormatter", [&] { return target().messageFormatter(); });
}

std::unique_ptr<Navigator> FaultyHost::navigator(db::Connection& connection) {
  return wrapped<FaultyNavigator>(plan_, "Navigator", [&] { return target().navigator(connection); });
}

std::unique_ptr<ReferServer> FaultyHost::referServer() {
  return wrapped<FaultyReferServer>(plan_, "ReferServer", [&] { return target().referServer(); });
}

std::unique_ptr<FieldDef> FaultyHost::fieldDef() {
  return wrapped<FaultyFieldDef>(plan_, "FieldDef", [&] { return target().fieldDef(); });
}

std::unique_ptr<ColumnSet> FaultyHost::columnSet() {
  return wrapped<FaultyColumnSet>(plan_, "ColumnSet", [&] { return target().columnSet(); });
}

std::unique_ptr<FormTemplate> FaultyHost::formTemplate() {
  return wrapped<FaultyFormTemplate>(plan_, "FormTemplate", [&] { return target().formTemplate(); });
}

std::unique_ptr<BillNumber> FaultyHost::billNumber() {
  return wrapped<FaultyBillNumber>(plan_, "BillNumber", [&] { return target().billNumber(); });
}

ChequeComponents FaultyHost::chequeComponents() {
  // Counts the chequeComponents call itself once, then takes the wrapped host's three factories.
  plan_.pass("ChequeBook");
  // A copy of inner goes into each returned factory, so the factories keep working after this call
  // returns.
  const ChequeComponents inner = target().chequeComponents();
  // plan_ is captured by reference through this local, so the FaultyHost must outlive the returned
  // factories.
  FaultPlan& plan = plan_;
  // Each factory call counts once more under "ChequeBook" before the inner factory runs, and every
  // method of what it makes counts under the same name. For example, making the database, the
  // common and the book and then calling ZPControl once counts five ChequeBook calls, the
  // accessor's own included.
  return ChequeComponents{[&plan, inner] { return wrapped<FaultyChequeDatabase>(plan, "ChequeBook", inner.database); },
                          [&plan, inner] { return wrapped<FaultyChequeCommon>(plan, "ChequeBook", inner.common); },
                          [&plan, inner] { return wrapped<FaultyChequeBook>(plan, "ChequeBook", inner.book); }};
}

std::unique_ptr<ApprovalFlowServer> FaultyHost::approvalFlow() {
  return wrapped<FaultyApprovalFlow>(plan_, "ApprovalFlow", [&] { return target().approvalFlow(); });
}

std::unique_ptr<BudgetChecker> FaultyHost::budgetChecker() {
  return wrapped<FaultyBudgetChecker>(plan_, "BudgetChecker", [&] { return target().budgetChecker(); });
}

std::unique_ptr<PasswordCodec> FaultyHost::passwordCodec() {
  return wrapped<FaultyPasswordCodec>(plan_, "PasswordCodec", [&] { return target().passwordCodec(); });
}

std::unique_ptr<BankPay> FaultyHost::bankPay() {
  return wrapped<FaultyBankPay>(plan_, "BankPay", [&] { return target().bankPay(); });
}

std::unique_ptr<FlowInfo> FaultyHost::flowInfo() {
  return wrapped<FaultyFlowInfo>(plan_, "FlowInfo", [&] { return target().flowInfo(); });
}

std::unique_ptr<VoucherImporter> FaultyHost::voucherImporter(db::Connection& connection) {
  return wrapped<FaultyVoucherImporter>(plan_, "VoucherImporter", [&] { return target().voucherImporter(connection); });
}

std::unique_ptr<Aging> FaultyHost::aging(db::Connection& connection) {
  return wrapped<FaultyAging>(plan_, "Aging", [&] { return target().aging(connection); });
}

}  // namespace corvane
