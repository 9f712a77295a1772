#pragma once
// The record-set library's XML persistence format, written and read:
//
//   <xml xmlns:s=... xmlns:dt=... xmlns:rs=... xmlns:z='#RowsetSchema'>
//     <s:Schema id='RowsetSchema'>
//       <s:ElementType name='row' content='eltOnly'>
//         <s:AttributeType name='strCode' rs:number='1' rs:writeunknown='true'>
//           <s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='20' rs:maybenull='false'/>
//         </s:AttributeType>
//         ...
//         <s:extends type='rs:rowbase'/>
//       </s:ElementType>
//     </s:Schema>
//     <rs:data>
//       <z:row strCode='01' dtDate='2005-08-02T00:00:00' blnEnd='True' dblMoney='12.5'/>
//     </rs:data>
//   </xml>
//
// One z:row per record with the columns as attributes; a Null column is left out.

#include <span>
#include <string>
#include <string_view>

#include "platform/db/Recordset.h"
#include "platform/xml/XmlDocument.h"

namespace corvane::db {

// A text written for a column of a record in place of its value.
struct ColumnText {
  std::string_view name;  // the column's attribute name
  std::string text;
};

// Replaces the content of `document` by the record set: every record its filter shows, whatever
// the current one is (the position does not change). Raises 0x800A0E78 for a closed record set.
// `firstRow` sets attributes of the first z:row as XmlNode::setAttribute sets them, one after the
// other (over the column's value, or added last for a column left out).
void saveAsXml(const Recordset& recordset, XmlDocument& document, std::span<const ColumnText> firstRow = {});
// The text of that document, as XmlDocument::xml writes it, without the document; and the text
// of its row elements alone, named `rowElement` rather than z:row.
std::string saveAsXmlText(const Recordset& recordset, std::span<const ColumnText> firstRow = {});
std::string saveRowsAsXmlText(const Recordset& recordset, std::string_view rowElement = "z:row");

// Reads a record set in that format from `root`, the element that holds s:Schema and rs:data
// (for a document: its document element). The record set is at its first record. A schema that
// is missing or names no columns raises 0x80004005.
Recordset recordsetFromXml(const XmlNode& root);

}  // namespace corvane::db
