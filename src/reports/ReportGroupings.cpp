/*
 * Completes a grouping's names join and finds a grouping by its message text.
 */
#include "reports/ReportGroupings.h"

#include "request/Messages.h"
#include "request/QueryBuilders.h"

namespace corvane {

std::string namesJoin(const ReportGrouping& grouping, db::Connection& connection) {
  std::string join = grouping.names->join;
  if (grouping.twoCodes()) {
    join +=
        GetItemTableSql("", connection) + " on fitem.citem_class=fitems.citem_class and loan.ccode=fitems.citemcode";
  }
  return join;
}

const ReportGrouping& groupingNamed(std::span<const ReportGrouping> groupings, const std::string& text,
                                    const std::string& source) {
  for (const ReportGrouping& grouping : groupings) {
    // The first grouping whose message matches wins.
    if (GetResString(grouping.messageId) == text) return grouping;
  }
  raiseMessageFrom(source, 1001, "Z7.Corvane.0343", text);
}

}  // namespace corvane
