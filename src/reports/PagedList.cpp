/*
 * Cuts a list's keys into pages and serves one page as the paged reply. cutPage counts the
 * matching keys through PageCutter and clamps the asked page to the last one. It then reads the
 * page's first and last key in one statement and appends them to the WHERE text as bounds.
 * answerPage passes that bounded WHERE to pageData, whose rows persistedRows checks against the
 * 10000-row limit before saving them as XML.
 */
#include "reports/PagedList.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/RecordsetXml.h"
#include "platform/tsql/SqlLiteral.h"
#include "platform/xml/XmlDocument.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/SqlGateway.h"
#include "request/Values.h"

namespace corvane {

namespace {

// The most keys a page may hold and the most rows a reply may hold. pageData reads one row more
// than this, so persistedRows can tell when the limit is passed.
constexpr long kMaxRows = 10000;
// Page numbers and sizes beyond this are clamped (a page never holds more rows than the limit,
// and a page index beyond the last page becomes the last page anyway).
constexpr double kLargestWhole = 1e9;

// Non-numeric text reads as 0. The value is floored, raised to 0 and capped at kLargestWhole, so
// "2.7" gives 2 and "-3" gives 0.
long wholeNumberOf(const std::string& text) {
  const double value = std::floor(NullToNum(Variant(text)));
  if (value < 0) return 0;
  return static_cast<long>(std::min(value, kLargestWhole));
}

// The key as a literal of the WHERE text: a checked whole number, or a quoted text.
std::string keyLiteral(const Variant& key, KeyKind kind) {
  if (kind == KeyKind::Text) return db::quoteLiteral(NullToStr(key));
  return std::to_string(CLng(key));
}

class PageCutter {
 public:
  // keyFrom_ falls back to the data query's FROM text. distinct_ stays empty when every row has
  // its own key, because the keys are already distinct.
  PageCutter(db::Connection& connection, const PagedQuery& query)
      : connection_(connection),
        query_(query),
        keyFrom_(query.keyFrom.empty() ? query.from : query.keyFrom),
        distinct_(query.keyUnique ? "" : "distinct ") {}

  // Counts rows when keys are unique and distinct key values otherwise, so the result is the
  // number of keys the pages are cut from.
  long keyCount() const {
    const std::string counted = query_.keyUnique ? "*" : "distinct " + query_.key;
    const db::Recordset rs = sql::openReadOnly(
        connection_, "select count(" + counted + ") as keycount from " + keyFrom_ + " where " + query_.where);
    return CLng(rs.field(0).value());
  }

  // The first and the last key of the keys at positions `first` to `last` (1-based, in key order)
  // of `keys` keys, read in one statement that walks in from the nearer end.
  std::pair<std::string, std::string> keyRange(long first, long last, long keys) const {
    // Walks from the start when the keys before the page are no more than those after it. With 100
    // keys and page 11..20, 10<=80: the inner query takes keys 1..20 ascending and the outer query
    // the top 10 of those descending, keys 11..20. For page 91..100, 90>0: it walks 10 keys down
    // from the end.
    const bool fromStart = first - 1 <= keys - last;
    const long walked = fromStart ? last : keys - first + 1;
    const db::Recordset rs = sql::openReadOnly(
        connection_, "select min(pagekey) as firstkey,max(pagekey) as lastkey from (select top " +
                         std::to_string(last - first + 1) + " pagekey from (select " + distinct_ + "top " +
                         std::to_string(walked) + " " + query_.key + " as pagekey from " + keyFrom_ + " where " +
                         query_.where + " order by " + query_.key + (fromStart ? "" : " desc") +
                         ") kx_walk order by pagekey" + (fromStart ? " desc" : "") + ") kx_page");
    return {keyLiteral(rs.field(0).value(), query_.keyKind), keyLiteral(rs.field(1).value(), query_.keyKind)};
  }

 private:
  db::Connection& connection_;
  const PagedQuery& query_;
  std::string keyFrom_;
  std::string distinct_;
};

}  // namespace

PageCut cutPage(db::Connection& connection, const PageRequest& page, const PagedQuery& query,
                const std::string& source) {
  // Starts as one page at index 0 with the unbounded WHERE text, which is what a request without
  // paging gets.
  PageCut served{1, 0, query.where};
  const PageCutter cutter(connection, query);
  const long keys = cutter.keyCount();
  if (keys == 0) raiseMessageFrom(source, 1001, "Z7.Corvane.0087");
  // Every key has at least one row: a page of more keys than the limit is refused before its
  // rows are read.
  if (page.rows == 0) {
    if (keys > kMaxRows) raiseMessageFrom(source, 1011, "Z7.Corvane.0126");
    return served;
  }
  // Rounds up: 25 keys in pages of 10 give 3 pages.
  served.count = (keys + page.rows - 1) / page.rows;
  // A page beyond the last serves the last. Asking for page 5 of those 3 serves index 2, positions
  // 21 to 30, cut to 21..25.
  served.current = std::min(page.current, served.count - 1);
  const long first = served.current * page.rows + 1;
  const long last = first + page.rows - 1;
  // Only the keys actually on the page count, so a short last page passes this check.
  if (std::min(last, keys) - first + 1 > kMaxRows) raiseMessageFrom(source, 1011, "Z7.Corvane.0126");
  const auto [firstKey, lastKey] = cutter.keyRange(first, std::min(last, keys), keys);
  served.where += " and " + query.key + ">=" + firstKey;
  // The last page has nothing after it, so its lower bound alone selects it. In the example, last
  // is 30 and 30>=25, so only the key>= bound is added.
  if (last < keys) served.where += " and " + query.key + "<=" + lastKey;
  return served;
}

PageCut cutNumberedPage(db::Connection& connection, const PageRequest& page, const std::string& table,
                        const std::string& source) {
  PagedQuery keys;
  keys.from = table;
  keys.where = "1=1";
  keys.key = "autoid";
  keys.keyUnique = true;
  return cutPage(connection, page, keys, source);
}

std::string persistedRows(db::Connection& connection, const std::string& tsql, const std::string& source) {
  const db::Recordset rs = sql::openReadOnly(connection, tsql);
  if (rs.eof()) raiseMessageFrom(source, 1001, "Z7.Corvane.0087");
  if (rs.recordCount() > kMaxRows) raiseMessageFrom(source, 1011, "Z7.Corvane.0126");
  return db::saveAsXmlText(rs);
}

std::string pagedReplyText(const PageCut& served, long rows, const std::string& data, const std::string* format) {
  return "<success><page><count>" + std::to_string(served.count) + "</count><current>" +
         std::to_string(served.current) + "</current><rows>" + std::to_string(rows) + "</rows></page><data>" + data +
         "</data>" + (format ? "<format>" + *format + "</format>" : std::string()) + "</success>";
}

namespace {

std::string pageData(db::Connection& connection, const PagedQuery& query, const std::string& where,
                     const std::string& source) {
  // Reads one row past the limit, so a page of more than kMaxRows rows is refused rather than cut
  // short.
  std::string text =
      persistedRows(connection,
                    "select distinct top " + std::to_string(kMaxRows + 1) + " " + query.select + " from " + query.from +
                        " where " + where + " order by " + (query.order.empty() ? query.key : query.order),
                    source);
  if (query.dropMidnight) {
    constexpr std::string_view kMidnight = "T00:00:00";
    // The search resumes at the erase position, because erasing shifts the rest of the text onto
    // it.
    for (std::size_t at = text.find(kMidnight); at != std::string::npos; at = text.find(kMidnight, at)) {
      text.erase(at, kMidnight.size());
    }
  }
  return text;
}

}  // namespace

PageRequest readPageRequest(const XmlNode& func) {
  const FuncInput request(func);
  return {wholeNumberOf(request.text("in/page/current")), wholeNumberOf(request.text("in/page/rows"))};
}

void answerPage(db::Connection& connection, const PageRequest& page, const PagedQuery& query, const std::string& source,
                XmlDocument& reply) {
  const PageCut served = cutPage(connection, page, query, source);
  reply.loadWrittenXML(pagedReplyText(served, page.rows, pageData(connection, query, served.where, source)));
}

}  // namespace corvane
