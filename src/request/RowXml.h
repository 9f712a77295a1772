#pragma once
// The two plain reply shapes made from record sets: a line `<row col='v' .../>` per record, and
// one `<head name='value' .../>` element from a set of (strName, strValue) records.

#include <string>
#include <string_view>

namespace corvane {

class XmlDocument;
namespace db {
class Recordset;
}

// One "<row .../>" line per record, CR LF after each; empty text for a closed or empty set. Null
// and the text "1900-01-01" of a text column are written as empty values. Leaves the set at its
// end.
std::string RsToRowXml(db::Recordset& rs);

// The element `element` holding those rows, written as XmlDocument::xml writes what loadReply
// reads from "<element>" + RsToRowXml(rs) + "</element>" (an empty element for no rows), and
// loaded as the reply with loadWrittenXML. Raises as loadReply does for rows that would not read:
// a column name that is not an XML name or repeats one, a value holding a NUL byte. Leaves the set
// at its end.
void replyRows(XmlDocument& reply, std::string_view element, db::Recordset& rs);

// "<head n1='v1' n2='v2' .../>" with CR LF, one attribute per record of the columns strName and
// strValue; empty text for a closed or empty set.
std::string RsToHeadXml(db::Recordset& rs);

}  // namespace corvane
