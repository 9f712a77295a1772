/*
 * Implements the embedded host as one process-wide instance whose accessors each forward to a
 * component factory and pass on what it returns. Navigator, VoucherImporter and Aging are built
 * over the connection the caller passes in; the password codec is constructed here directly.
 */
#include "host/Host.h"

namespace corvane {

// A function-local static is initialised once, on first use, in a thread-safe way. It lives until
// the program exits, so the returned reference stays valid and every caller shares the same host.
Host& EmbeddedHost::instance() {
  static EmbeddedHost host;
  return host;
}

std::unique_ptr<RowRight> EmbeddedHost::rowRight() { return createRowRight(); }
std::unique_ptr<MessageCatalog> EmbeddedHost::messageCatalog() { return createMessageCatalog(); }
std::unique_ptr<MessageFormatter> EmbeddedHost::messageFormatter() { return createMessageFormatter(); }
std::unique_ptr<Navigator> EmbeddedHost::navigator(db::Connection& connection) { return createNavigator(connection); }
std::unique_ptr<ReferServer> EmbeddedHost::referServer() { return createReferServer(); }
std::unique_ptr<FieldDef> EmbeddedHost::fieldDef() { return createFieldDef(); }
std::unique_ptr<ColumnSet> EmbeddedHost::columnSet() { return createColumnSet(); }
std::unique_ptr<FormTemplate> EmbeddedHost::formTemplate() { return createFormTemplate(); }
std::unique_ptr<BillNumber> EmbeddedHost::billNumber() { return createBillNumber(); }
ChequeComponents EmbeddedHost::chequeComponents() { return embeddedChequeComponents(); }
std::unique_ptr<ApprovalFlowServer> EmbeddedHost::approvalFlow() { return createApprovalFlowServer(); }
std::unique_ptr<BudgetChecker> EmbeddedHost::budgetChecker() { return embeddedBudgetChecker(); }
std::unique_ptr<PasswordCodec> EmbeddedHost::passwordCodec() { return std::make_unique<EmbeddedPasswordCodec>(); }
std::unique_ptr<BankPay> EmbeddedHost::bankPay() { return createBankPay(); }
std::unique_ptr<FlowInfo> EmbeddedHost::flowInfo() { return createFlowInfo(); }
std::unique_ptr<VoucherImporter> EmbeddedHost::voucherImporter(db::Connection& connection) {
  return createVoucherImporter(connection);
}
std::unique_ptr<Aging> EmbeddedHost::aging(db::Connection& connection) { return createAging(connection); }

}  // namespace corvane
