#include "posting/CMakePZ.h"

#include <algorithm>
#include <optional>
#include <set>

#include "host/LoginContext.h"
#include "platform/com/AsciiText.h"
#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/tsql/SqlLiteral.h"
#include "platform/xml/XmlDocument.h"
#include "posting/DraftCompletion.h"
#include "posting/DraftLineBuilders.h"
#include "posting/DraftMerge.h"
#include "posting/DraftMoneyCheck.h"
#include "posting/DraftTable.h"
#include "posting/EditedDraftSave.h"
#include "posting/LedgerConversion.h"
#include "posting/LedgerVoiding.h"
#include "posting/PostingMembers.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/QueryBuilders.h"
#include "request/RequestTransaction.h"
#include "request/RowVersion.h"
#include "request/RowXml.h"
#include "request/SqlGateway.h"
#include "request/TempTables.h"
#include "request/Values.h"
#include "vouchers/LedgerRights.h"

namespace corvane {

namespace {

constexpr std::size_t kBatchDigits = 29;

// What a "makepz" func asks for, in either of its forms.
struct MakeRequest {
  std::vector<FuncInput> vouchers;
  std::string voucherType;
  std::string voucherDate;
  bool stopAtDraft = true;
  bool merge = false;  // all vouchers go into one ledger voucher with their lines merged
};

// The parameter form has in/pztype; the row form carries the type word and date on `in`, and
// only those of its children that name a voucher (guid or strtypecode) are vouchers.
MakeRequest readRequest(const XmlNode& func) {
  const FuncInput in = FuncInput(func).at("in");
  MakeRequest request;
  request.merge = in.optionalAttribute("con") == "1";
  if (const std::optional<std::string> type = in.findText("pztype")) {
    request.voucherType = *type;
    request.voucherDate = in.optionalText("pzdate");
    if (const std::optional<std::string> temp = in.findText("blnTemp")) request.stopAtDraft = *temp == "1";
    for (const XmlNode& voucher : in.elements("rows[1]/*")) request.vouchers.emplace_back(voucher);
    return request;
  }
  request.voucherType = in.optionalAttribute("csign");
  request.voucherDate = in.optionalAttribute("dbill_date");
  for (const XmlNode& child : in.elements("*")) {
    const FuncInput voucher(child);
    if (voucher.findAttribute("guid") || voucher.findAttribute("strtypecode")) request.vouchers.push_back(voucher);
  }
  return request;
}

std::set<std::string> guidsOf(const std::vector<FuncInput>& vouchers) {
  std::set<std::string> guids;
  for (const FuncInput& voucher : vouchers) guids.insert(voucher.optionalAttribute("guid"));
  return guids;
}

// The kind of a voucher is the first character of its operation type code.
char kindOf(const FuncInput& voucher) {
  const std::string code = voucher.optionalAttribute("strtypecode");
  return code.empty() ? '\0' : code.front();
}

std::string headOf(char kind) {
  if (kind == '1' || kind == '2') return "KX_ExpenVouch";
  if (kind == '3') return "KX_LoanVouch";
  raiseMessage("Z7.Corvane.0298");
}

// The voucher heads the user may see, as a list of GUIDs.
std::string visibleGuids(const LoginContext& login, const std::string& head) {
  return "(Select GUID From " + GetAuthSource(login, head, false) + ")";
}

// A payment of the voucher handed to the net bank and not yet confirmed stops the whole request.
void checkPendingPayments(FuncCall& call, const std::vector<FuncInput>& vouchers) {
  for (const FuncInput& voucher : vouchers) {
    const bool loan = kindOf(voucher) == '3';
    const std::string guid = db::quoteLiteral(voucher.optionalAttribute("guid"));
    const std::string pending =
        loan
            ? "select guid from KX_LoanVouch_sub where isnull(strpayid,'')<>'' and isnull(blnnetok,0)<>1 and mguid=" +
                  guid + " and mguid In " + visibleGuids(call.login, "KX_LoanVouch")
            : "select guid from KX_Balanceinfo where isnull(strpayid,'')<>'' and isnull(blnnetok,0)<>1 and expenguid=" +
                  guid + " and expenguid In " + visibleGuids(call.login, "KX_ExpenVouch");
    if (!sql::openReadOnly(call.connection, pending).eof()) raiseMessage(loan ? "Z7.Corvane.0294" : "Z7.Corvane.0295");
  }
}

// A new batch id: the hexadecimal digits of a new GUID, the first 29 of them.
std::string newBatchDigits(db::Connection& connection) {
  std::string digits = GetNewGuid(connection);
  digits.erase(std::remove_if(digits.begin(), digits.end(), [](char c) { return c == '{' || c == '}' || c == '-'; }),
               digits.end());
  return digits.substr(0, kBatchDigits);
}

// Only an approved voucher (strAuditorID set) that is neither posted nor claimed (strMakerID
// empty) and lies within the user's data rights can be drafted or claimed.
std::string freeVoucherCondition(const LoginContext& login, const std::string& head, const std::string& guid) {
  return "GUID = " + db::quoteLiteral(guid) + " And Isnull(strAuditorID,'') <> '' And IsNull(strMakerID,'') = ''" +
         " And GUID In " + visibleGuids(login, head);
}

// A voucher claimed for conversion must also be as the client read it, when the client says so.
std::string readVersionCondition(const FuncInput& voucher) {
  const std::optional<std::string> ts = voucher.findAttribute("ts");
  if (!ts) return "";
  const std::optional<RowVersion> version = RowVersion::parse(*ts);
  return version ? " And " + version->condition() : " And 1 = 2";
}

// How a refusal names a source voucher: by the number the request gives, else by the number stored
// for its GUID. Without either (no such voucher, or one outside the user's data rights) it is
// refused as a voucher that does not exist.
std::string refusedVoucherNumber(FuncCall& call, const std::string& head, const FuncInput& voucher) {
  const std::string sent = voucher.optionalAttribute("strvouchid");
  if (!sent.empty()) return sent;
  const db::Recordset rs = sql::openReadOnly(call.connection, "Select strVouchID From " + head + " Where GUID = " +
                                                                  db::quoteLiteral(voucher.optionalAttribute("guid")) +
                                                                  " And GUID In " + visibleGuids(call.login, head));
  const std::string stored = rs.eof() ? std::string() : NullToStr(rs.field("strVouchID").value());
  if (stored.empty()) raiseMessage("Z7.Corvane.0257");
  return stored;
}

std::string versionOf(db::Connection& connection, const std::string& head, const std::string& guid) {
  const db::Recordset rs = sql::openReadOnly(
      connection, "Select Cast(ts As money) As ts From " + head + " Where GUID = " + db::quoteLiteral(guid));
  return rs.eof() ? std::string() : NullToStr(rs.field("ts").value());
}

// The claim of a voucher whose lines are drafted now: it holds only while the voucher keeps the
// row version it has now.
ClaimedVoucher draftedClaim(db::Connection& connection, const std::string& head, const std::string& guid,
                            const std::string& free, const FuncInput& voucher) {
  const std::string version = versionOf(connection, head, guid);
  const std::optional<RowVersion> drafted = RowVersion::parse(version);
  return ClaimedVoucher{head, guid, voucher.optionalAttribute("strvouchid"),
                        "Update " + head + " Set strMakerID = " + db::quoteLiteral(DraftState::kClaimMark) + " Where " +
                            free + " And " + (drafted ? drafted->condition() : "1 = 2"),
                        version};
}

// Claims the drafted vouchers (`claims`, one for each of `vouchers`, in their order), each as it
// was when its lines were drafted: one claimed, posted or changed since is refused (0334).
void claimDraftedVouchers(FuncCall& call, const std::vector<ClaimedVoucher>& claims,
                          const std::vector<FuncInput>& vouchers) {
  for (std::size_t i = 0; i < claims.size(); ++i) {
    if (sql::execute(call.connection, claims[i].claimSql) != 1)
      raiseMessage("Z7.Corvane.0334", refusedVoucherNumber(call, claims[i].head, vouchers[i]));
  }
}

// The rows `rows` (GL_accvouch or an alias of it) of the ledger voucher whose code is
// "csign-iperiod-ino_id".
std::string codeCondition(const std::string& rows, const std::string& code) {
  return rows + ".csign + '-' + cast(" + rows + ".iperiod as nvarchar(10)) + '-' + cast(" + rows +
         ".ino_id as nvarchar(10)) = " + db::quoteLiteral(code);
}

// The preview's columns, as the client's draft form reads them.
constexpr const char* kPreviewColumns =
    "csign,ino_id,inid,cbill,doutbilldate,dbill_date,ccashier,idoc,ctext1,ctext2,cexch_name,cdigest,ccode,ccodename,md,mc,md_f,mc_f,nfrat,nd_s,nc_s,csettle,csettlename as cssname,cn_id,dt_date,cdept_id,cdept_name,cperson_id,cperson_name,ccus_id,ccus_name,csup_id,csup_name,citem_id,citem_name,citem_class,citemclassname,cname,ccode_equal,bvouchedit,bvouchaddordele,bvouchmoneyhold,bvalueedit,bcodeedit,ccodecontrol,bPCSedit,bDeptedit,bItemedit,bCusSupInput,coutaccset,ioutyear,coutsysname,coutsysver,ioutperiod,coutsign,coutno_id,doutdate,coutbillsign,coutid,iflag,bWH_BgFlag,cdefine1,cdefine2,cdefine3,cdefine4,cdefine5,cdefine6,cdefine7,cdefine8,cdefine9,cdefine10,cdefine11,cdefine12,cdefine13,cdefine14,cdefine15,strTypeCode,VouchGUID,cdefine16";

// The draft tables a func makes are dropped when the func ends, whatever its outcome: no one
// reads them afterwards (the client gets a preview's lines, never its table, and the importer
// reads a draft within the conversion).
class DraftTables {
 public:
  DraftTables(db::Connection& connection, DraftState& state) : connection_(connection), state_(state) {}
  ~DraftTables() {
    for (const std::string& table : state_.tables) DropTmpTable(connection_, table);
    state_.tables.clear();
  }
  DraftTables(const DraftTables&) = delete;
  DraftTables& operator=(const DraftTables&) = delete;

 private:
  db::Connection& connection_;
  DraftState& state_;
};

std::string previewRows(db::Connection& connection, const std::string& table) {
  db::Recordset rs = sql::openReadOnly(connection, std::string("SELECT ") + kPreviewColumns + " FROM " + table +
                                                       " where isnull(md,0)<>0 OR isnull(mc,0)<>0 order by inid");
  return RsToRowXml(rs);
}

// Numbers the lines with an amount 1, 2, 3 in line order; lines without keep their number.
void renumberLinesWithAmounts(db::Connection& connection, const std::string& table) {
  std::vector<std::int32_t> numbers;
  {
    for (db::Recordset rs = sql::openReadOnly(
             connection, "select inid from " + table + " where isnull(md,0)<>0 OR isnull(mc,0)<>0 order by inid");
         !rs.eof(); rs.moveNext())
      numbers.push_back(CLng(rs.field("inid").value()));
  }
  if (numbers.empty()) raiseMessage("Z7.Corvane.0312");
  // New numbers never exceed old ones, so walking upwards never meets a line already renumbered.
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    sql::execute(connection, "update " + table + " set inid=" + std::to_string(i + 1) + " where inid=" +
                                 std::to_string(numbers[i]) + " and (isnull(md,0)<>0 OR isnull(mc,0)<>0)");
  }
}

constexpr FuncEntry<CMakePZ> kFuncTable[] = {
    {.name = "makepz", .member = &CMakePZ::makepz},
    {.name = "getpzdata", .member = &CMakePZ::GetPZData},
    {.name = "cancelpz", .member = &CMakePZ::cancelpz, .checksLock = true},
    {.name = "SaveTempPZData", .member = &CMakePZ::SaveTempPZData, .checksLock = true},
};

}  // namespace

const FrameSettings CMakePZ::kFrame{
    .className = "CMakePZ",
    .rightScope = RightScope::PerRequest,
    .rightCode = "KX0206",
    .connectionTimeout = 60,
    .transaction = TransactionScope::OwnedByMembers,
};
const std::span<const FuncEntry<CMakePZ>> CMakePZ::kFuncs = kFuncTable;

bool CMakePZ::makepz(FuncCall& call) {
  const DraftTables tables(call.connection, state_);
  prepareDraftMaking(call, false);
  return MakePZ(call);
}

void CMakePZ::prepareDraftMaking(FuncCall& call, bool preview) {
  state_ = DraftState{};
  state_.preview = preview;
  state_.batchId = newBatchDigits(call.connection);
}

bool CMakePZ::MakePZ(FuncCall& call) {
  return kPostingMembers.answer(call.reply, "recordGet", [&] {
    const MakeRequest request = readRequest(call.func);
    const bool stopAtDraft = request.stopAtDraft || state_.preview;
    // The draft is tempdb's alone, committed in a scratch transaction of its own.
    ScratchTransaction drafting(call.connection);
    checkPendingPayments(call, request.vouchers);
    state_.table = CreatePZTbl(call.connection, call.login);
    state_.tables.push_back(state_.table);
    state_.voucherType = request.voucherType;
    state_.voucherDate = request.voucherDate;
    if (!IsDate(Variant(state_.voucherDate))) raiseMessage("Z7.Corvane.0314");
    for (const FuncInput& voucher : request.vouchers) MakeVouchRows(call, voucher, !stopAtDraft);
    UpdateItemClass(call.connection, state_.table);
    if (request.merge) {
      state_.table = MergePZRows(call.connection, call.login, state_.table);
      state_.tables.push_back(state_.table);
    }
    UpdatePublicInfo(call);
    requireDraftBooksVoucherMoney(call.connection, state_.table, guidsOf(request.vouchers));
    drafting.commit();
    if (stopAtDraft) return true;
    // The company database's writes stand or fall together: the claims and the conversion, which
    // joins this transaction. When it fails, the sources keep their row versions.
    RequestTransaction transaction(call.connection);
    claimDraftedVouchers(call, state_.claims, request.vouchers);
    if (!ConvertPZ(call)) return false;
    transaction.commit();
    // The cheque book writes on a connection of its own, so only once the commit has given up
    // this request's write lock.
    if (!stopAtDraft) registerDraftCheques(call.login, call.connection, {state_.table, state_.batchId, {}}, call.reply);
    return true;
  });
}

// The request names a voucher's kind, but the voucher's own kind decides how it is booked: an income
// claim sent as an expense claim would be booked the other way round. A voucher of another kind
// than the request says is refused ("Z7.Corvane.0780"); one that does not exist is left to the
// checks that follow.
void requireStoredKind(FuncCall& call, const std::string& head, const FuncInput& voucher, char kind) {
  const db::Recordset rs =
      sql::openReadOnly(call.connection, "Select strTypeCode,strVouchID From " + head +
                                             " Where GUID = " + db::quoteLiteral(voucher.optionalAttribute("guid")) +
                                             " And GUID In " + visibleGuids(call.login, head));
  if (rs.eof()) return;
  if (NullToStr(rs.field("strTypeCode").value()).rfind(kind, 0) != 0) {
    raiseMessage("Z7.Corvane.0780", NullToStr(rs.field("strVouchID").value()));
  }
}

void CMakePZ::MakeVouchRows(FuncCall& call, const FuncInput& voucher, bool claim) {
  const char kind = kindOf(voucher);
  const std::string head = headOf(kind);
  if (state_.batchId.size() == kBatchDigits) state_.batchId.insert(state_.batchId.begin(), kind);
  const std::string guid = voucher.optionalAttribute("guid");
  requireStoredKind(call, head, voucher, kind);
  const std::string free = freeVoucherCondition(call.login, head, guid);
  // A voucher is booked once: named again in the same request, it is one claimed already.
  if (!state_.drafted.insert(toUpperAscii(guid)).second)
    raiseMessage("Z7.Corvane.0334", refusedVoucherNumber(call, head, voucher));
  if (state_.preview) {
    // A preview claims nothing; it still shows only vouchers within the user's data rights.
    if (sql::count(call.connection, "Select Count(*) From " + head + " Where GUID = " + db::quoteLiteral(guid) +
                                        " And GUID In " + visibleGuids(call.login, head)) != 1) {
      raiseMessage("Z7.Corvane.0257");
    }
  } else if (sql::count(call.connection, "Select Count(*) From " + head + " Where " + free +
                                             (claim ? readVersionCondition(voucher) : "")) != 1) {
    raiseMessage("Z7.Corvane.0334", refusedVoucherNumber(call, head, voucher));
  } else if (claim) {
    state_.claims.push_back(draftedClaim(call.connection, head, guid, free, voucher));
  }
  if (kind == '1') MakeExpensePZRows(call.connection, call.login, state_, guid);
  if (kind == '2') MakeExpenseOffsetPZRows(call.connection, call.login, state_, guid);
  if (kind == '3') MakeLoanPZRows(call.connection, call.login, state_, guid);
}

void CMakePZ::UpdatePublicInfo(FuncCall& call) {
  const std::string& table = state_.table;
  sql::execute(call.connection, "Update " + table + " Set dbill_date=" + db::quoteLiteral(state_.voucherDate) +
                                    " ,coutno_id = " + db::quoteLiteral(state_.batchId) +
                                    ",idoc = Isnull((Select Sum(idoc) From " + table +
                                    "),0) ,cbill = " + db::quoteLiteral(call.login.UserName()));
}

bool CMakePZ::GetPZData(FuncCall& call) {
  if (FuncInput(call.func).optionalText("//in/blnTemp") == "1") return GetGLPZData(call);
  prepareDraftMaking(call, true);
  return GetTempPZData(call);
}

bool CMakePZ::GetTempPZData(FuncCall& call) {
  const DraftTables tables(call.connection, state_);
  if (!MakePZ(call)) return false;
  return kPostingMembers.answer(call.reply, "recordGet", [&] {
    ScratchTransaction transaction(call.connection);
    renumberLinesWithAmounts(call.connection, state_.table);
    const std::string rows = previewRows(call.connection, state_.table);
    transaction.commit();
    loadReply(call.reply, "<Rows>" + rows + "</Rows>");
    return true;
  });
}

bool CMakePZ::GetGLPZData(FuncCall& call) {
  return kPostingMembers.answer(call.reply, "recordGet", [&] {
    const std::string code = FuncInput(call.func).optionalText("//in/strpzcode");
    // A voucher outside the user's data rights reads as one that does not exist: no lines.
    if (ledgerVoucherOutsideRights(call.login, call.connection, codeCondition("voucherLine", code))) {
      loadReply(call.reply, "<Rows></Rows>");
      return true;
    }
    std::string userDefined;
    for (int i = 1; i <= 16; ++i)
      userDefined += (i > 1 ? ",GL_accvouch.cdefine" : "GL_accvouch.cdefine") + std::to_string(i);
    db::Recordset rs = sql::openReadOnly(
        call.connection,
        "SELECT GL_accvouch.cname,GL_accvouch.cn_id,GL_accvouch.ino_id, GL_accvouch.csign, GL_accvouch.dbill_date, GL_accvouch.idoc, GL_accvouch.cdigest, GL_accvouch.ccode, code.ccode_name as ccodename, GL_accvouch.md, GL_accvouch.mc,GL_accvouch.md_f, GL_accvouch.mc_f, GL_accvouch.cexch_name,GL_accvouch.csettle, SettleStyle.cssname, GL_accvouch.cdept_id,Department.cDepName as cdept_name , GL_accvouch.cperson_id, Person.cPersonName as cperson_name,GL_accvouch.ccus_id, Customer.cCusAbbName as ccus_name , GL_accvouch.csup_id,Vendor.cVenAbbName as csup_name , GL_accvouch.citem_class,fitem.citem_name as citemclassname,GL_accvouch.citem_id,fitems.citemname as citem_name, GL_accvouch.cbill, GL_accvouch.ccheck,GL_accvouch.cbook, GL_accvouch.ccashier, GL_accvouch.coutsign,GL_accvouch.coutno_id, dsign.ctext,GL_accvouch.nd_s , GL_accvouch.nc_s, Code.cmeasure, " +
            userDefined +
            " FROM (select * from gl_accvouch where coutsysname = 'kx') as GL_accvouch LEFT OUTER JOIN dsign ON GL_accvouch.csign = dsign.csign LEFT OUTER JOIN Customer ON GL_accvouch.ccus_id = Customer.cCusCode LEFT OUTER JOIN Vendor ON GL_accvouch.csup_id = Vendor.cVenCode LEFT OUTER JOIN Department ON GL_accvouch.cdept_id = Department.cDepCode LEFT OUTER JOIN SettleStyle ON GL_accvouch.csettle = SettleStyle.cSSCode LEFT OUTER JOIN code ON GL_accvouch.ccode = code.ccode LEFT OUTER JOIN Person ON GL_accvouch.cperson_id = Person.cPersonCode AND Department.cDepCode = Person.cDepCode left join fitem on GL_accvouch.citem_class=fitem.citem_class Left Join " +
            GetItemTableSql("", call.connection) +
            " on fitem.citem_class=fitems.citem_class and GL_accvouch.citem_id=fitems.citemcode Where " +
            codeCondition("GL_accvouch", code) + " Order By GL_accvouch.inid");
    replyRows(call.reply, "Rows", rs);
    return true;
  });
}

bool CMakePZ::ConvertPZ(FuncCall& call) {
  PostingDraft draft{state_.table, state_.batchId, {}};
  for (const ClaimedVoucher& claimed : state_.claims) draft.claimedGuids.insert(claimed.guid);
  const bool converted = convertDraft(call.login, call.connection, call.func, call.reply, draft);
  state_.claims.clear();  // posted, or released by the conversion
  return converted;
}

bool CMakePZ::cancelpz(FuncCall& call) { return CancelPZList(call.login, call.connection, call.func, call.reply); }

bool CMakePZ::SaveTempPZData(FuncCall& call) {
  const DraftTables tables(call.connection, state_);
  state_ = DraftState{};
  PostingDraft draft;
  const bool saved = corvane::SaveTempPZData(call.login, call.connection, call.func, call.reply, draft, CreatePZTbl);
  state_.table = draft.draftTable;
  if (!draft.draftTable.empty()) state_.tables.push_back(draft.draftTable);
  state_.batchId = draft.batchId;
  return saved;
}

}  // namespace corvane
