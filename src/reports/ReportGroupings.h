#pragma once
// The groupings of a report, each named by the text of its message in the request's language.

#include <span>
#include <string>

namespace corvane {

namespace db {
class Connection;
}

// The names a report's final query shows beside a group's code, read from the groups as `loan`.
struct GroupNames {
  const char* columns;  // the name columns
  const char* join;     // what they are joined from; the item names end with the items' join
};

inline constexpr GroupNames kDepartmentNames{"department.cdepname as cname",
                                             "department on loan.ccode=department.cdepcode"};
inline constexpr GroupNames kPersonNames{"person.cpersonname as cname", "person on loan.ccode=person.cpersoncode"};
inline constexpr GroupNames kGradeNames{
    "KX_EISet_NUStand.strEIName as cname",
    "KX_EISet_NUStand on KX_EISet_NUStand.intEICode=1 and loan.ccode=KX_EISet_NUStand.strEICode"};
inline constexpr GroupNames kItemClassNames{"fitem.citem_name as cname", "fitem on loan.ccode=fitem.citem_class"};
inline constexpr GroupNames kItemNames{"fitem.citem_name as cclassname,fitems.citemname as cname",
                                       "fitem on loan.cclasscode=fitem.citem_class left join "};
inline constexpr GroupNames kBudgetItemNames{"BG_Item.citemname as cname", "BG_Item on loan.ccode=BG_Item.cItemCode"};

// A grouping of a report's vouchers.
struct ReportGrouping {
  const char* messageId;
  const char* codes;        // SELECT list of the code columns
  const char* groupBy;      // GROUP BY of the code columns
  const char* condition;    // added to WHERE
  const char* joins;        // added to FROM
  const GroupNames* names;  // none: the group shows its code alone

  // The item grouping's groups have two codes, the item's class and the item.
  bool twoCodes() const { return names == &kItemNames; }
};

// The join of the grouping's names in the report's final query (after "left join "); the item
// grouping's joins the items of every class too.
std::string namesJoin(const ReportGrouping& grouping, db::Connection& connection);

// The grouping of `groupings` whose message (its `messageId`) reads `text`; any other text is
// refused as `source`'s error 1001 with message 0343.
const ReportGrouping& groupingNamed(std::span<const ReportGrouping> groupings, const std::string& text,
                                    const std::string& source);

}  // namespace corvane
