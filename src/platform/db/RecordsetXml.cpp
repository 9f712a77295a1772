#include "platform/db/RecordsetXml.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/com/RuntimeError.h"
#include "platform/com/TextHash.h"
#include "platform/db/RecordsetData.h"

namespace corvane::db {

namespace {

constexpr std::string_view kRowElement = "z:row";

struct Namespace {
  std::string_view name;
  std::string_view uri;
};

constexpr Namespace kNamespaces[] = {
    {"xmlns:s", "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"},
    {"xmlns:dt", "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882"},
    {"xmlns:rs", "urn:schemas-microsoft-com:rowset"},
    {"xmlns:z", "#RowsetSchema"},
};

struct XmlType {
  DataType type;
  std::string_view dtType;
  std::string_view dbType;  // empty when the format writes none
};

// The first entry of a type is the one written; the later ones are read as well.
constexpr XmlType kXmlTypes[] = {
    {adVarChar, "string", "str"},
    {adChar, "string", "str"},
    {adLongVarChar, "string", "str"},
    {adVarWChar, "string", ""},
    {adWChar, "string", ""},
    {adLongVarWChar, "string", ""},
    {adInteger, "int", ""},
    {adSmallInt, "i2", ""},
    {adTinyInt, "i1", ""},
    {adUnsignedTinyInt, "ui1", ""},
    {adBigInt, "i8", ""},
    {adBoolean, "boolean", ""},
    {adNumeric, "number", "numeric"},
    {adCurrency, "number", "currency"},
    {adDouble, "float", ""},
    {adSingle, "r4", ""},
    {adDBTimeStamp, "dateTime", "timestamp"},
    {adGUID, "uuid", ""},
    {adBinary, "bin.hex", ""},
    {adVarBinary, "bin.hex", ""},
    {adLongVarBinary, "bin.hex", ""},
    {adInteger, "i4", ""},
    {adDouble, "r8", ""},
    {adDBTimeStamp, "date", ""},
};

const XmlType& xmlTypeOf(DataType type) {
  const auto found = std::find_if(std::begin(kXmlTypes), std::end(kXmlTypes),
                                  [type](const XmlType& entry) { return entry.type == type; });
  return found == std::end(kXmlTypes) ? kXmlTypes[3] : *found;  // unknown: a Unicode text
}

bool isBinary(DataType type) { return type == adBinary || type == adVarBinary || type == adLongVarBinary; }

// ---- Column names as XML names -------------------------------------------------------------

// Decodes the UTF-8 character at `pos` and moves past it; nullopt for a malformed sequence.
std::optional<char32_t> nextCharacter(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 0 || pos + length > text.size()) return std::nullopt;
  char32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3Fu);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  pos += length;
  return c;
}

struct CharacterRange {
  char32_t first, last;
};

constexpr CharacterRange kNameStartCharacters[] = {
    {'A', 'Z'},       {'_', '_'},       {'a', 'z'},       {0xC0, 0xD6},     {0xD8, 0xF6},
    {0xF8, 0x2FF},    {0x370, 0x37D},   {0x37F, 0x1FFF},  {0x200C, 0x200D}, {0x2070, 0x218F},
    {0x2C00, 0x2FEF}, {0x3001, 0xD7FF}, {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF},
};
constexpr CharacterRange kMoreNameCharacters[] = {
    {'-', '-'}, {'.', '.'}, {'0', '9'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040},
};

template <std::size_t N>
bool inRanges(char32_t c, const CharacterRange (&ranges)[N]) {
  return std::any_of(std::begin(ranges), std::end(ranges),
                     [c](const CharacterRange& range) { return c >= range.first && c <= range.last; });
}

// An XML name without a colon (a colon would make it a prefixed name), and not a namespace
// declaration.
bool isPlainXmlName(std::string_view name) {
  if (name.empty() || name.starts_with("xmlns")) return false;
  std::size_t pos = 0;
  bool first = true;
  while (pos < name.size()) {
    const auto c = nextCharacter(name, pos);
    if (!c) return false;
    if (!inRanges(*c, kNameStartCharacters) && (first || !inRanges(*c, kMoreNameCharacters))) return false;
    first = false;
  }
  return true;
}

// The attribute name of every field. A field whose name is not an XML name (a blank in it, a
// leading digit, an empty expression name) or repeats an earlier field's name gets the name "c"
// and its 0-based ordinal (with '_' added while that is taken), and its real name goes into the
// schema's rs:name; readers take rs:name when it is there.
std::vector<std::string> attributeNames(const std::vector<Field>& fields) {
  std::vector<std::string> names(fields.size());
  std::set<std::string> taken;
  for (std::size_t index = 0; index < fields.size(); ++index) {
    const std::string& name = fields[index].name();
    if (isPlainXmlName(name) && taken.insert(name).second) names[index] = name;
  }
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (!names[index].empty()) continue;
    std::string name = "c" + std::to_string(index);
    while (!taken.insert(name).second) name += '_';
    names[index] = name;
  }
  return names;
}

// ---- Values as attribute texts -------------------------------------------------------------

constexpr char kHexDigits[] = "0123456789abcdef";

std::string hexOf(const std::string& bytes) {
  std::string text;
  for (const char byte : bytes) {
    text += kHexDigits[static_cast<unsigned char>(byte) >> 4];
    text += kHexDigits[static_cast<unsigned char>(byte) & 0xF];
  }
  return text;
}

std::optional<std::string> bytesOfHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t pos = 0; pos < text.size(); pos += 2) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data() + pos, text.data() + pos + 2, value, 16);
    if (error != std::errc() || end != text.data() + pos + 2) return std::nullopt;
    bytes += static_cast<char>(value);
  }
  return bytes;
}

std::optional<std::int64_t> wholeNumberOf(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Variant integerValue(DataType type, const std::string& text) {
  const auto number = wholeNumberOf(text);
  if (!number) return Variant(text);
  const bool shortType = type == adSmallInt || type == adTinyInt || type == adUnsignedTinyInt;
  if (shortType && *number >= std::numeric_limits<std::int16_t>::min() &&
      *number <= std::numeric_limits<std::int16_t>::max()) {
    return Variant::integer(static_cast<std::int16_t>(*number));
  }
  if (*number >= std::numeric_limits<std::int32_t>::min() && *number <= std::numeric_limits<std::int32_t>::max()) {
    return Variant::longValue(static_cast<std::int32_t>(*number));
  }
  return Variant::dbl(static_cast<double>(*number));
}

Variant booleanValue(const std::string& text) {
  if (text == "True" || text == "true" || text == "1" || text == "-1") return Variant::boolean(true);
  if (text == "False" || text == "false" || text == "0") return Variant::boolean(false);
  return Variant(text);
}

Variant currencyValue(const std::string& text) {
  try {
    if (const auto money = Currency::parse(text)) return Variant(*money);
  } catch (const RuntimeError&) {
    // too large for the fixed-point type: kept as text
  }
  return Variant(text);
}

Variant doubleValue(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return Variant(text);
  return Variant::dbl(value);
}

// A value read from its attribute text; a text that does not read as the field's type stays a
// String.
Variant valueOfText(DataType type, const std::string& text) {
  switch (type) {
    case adInteger:
    case adSmallInt:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adBigInt: return integerValue(type, text);
    case adBoolean: return booleanValue(text);
    case adCurrency:
    case adNumeric: return currencyValue(text);
    case adDouble:
    case adSingle: return doubleValue(text);
    case adDBTimeStamp:
      if (const auto date = DateTime::parse(text)) return Variant(*date);
      return Variant(text);
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
      if (const auto bytes = bytesOfHex(text)) return Variant(*bytes);
      return Variant(text);
    default: return Variant(text);
  }
}

// ---- Writing -------------------------------------------------------------------------------
// The record set is written as text, as XmlDocument::xml writes its document, and the document
// reads it back: cheaper than building the nodes one by one, and the same nodes.

void appendNumber(XmlMarkup& markup, std::string_view name, long long number) {
  char digits[20];
  const char* const end = std::to_chars(digits, std::end(digits), number).ptr;
  markup.appendAttribute(name, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void appendDatatype(XmlMarkup& markup, const Field& field) {
  const XmlType& xmlType = xmlTypeOf(field.type());
  markup.append("<s:datatype");
  markup.appendAttribute("dt:type", xmlType.dtType);
  if (!xmlType.dbType.empty()) markup.appendAttribute("rs:dbtype", xmlType.dbType);
  appendNumber(markup, "dt:maxLength", field.definedSize());
  if (field.type() == adNumeric || field.type() == adDBTimeStamp) {
    appendNumber(markup, "rs:scale", field.numericScale());
  }
  if (field.precision() != 255) appendNumber(markup, "rs:precision", field.precision());
  if (isFixedLength(field.type())) markup.appendAttribute("rs:fixedlength", "true");
  if (isLong(field.type())) markup.appendAttribute("rs:long", "true");
  if (!field.isNullable()) markup.appendAttribute("rs:maybenull", "false");
  markup.append("/>");
}

void appendColumn(XmlMarkup& markup, const Field& field, std::size_t index, const std::string& name) {
  markup.append("<s:AttributeType");
  markup.appendAttribute("name", name);
  if (name != field.name()) markup.appendAttribute("rs:name", field.name());
  appendNumber(markup, "rs:number", static_cast<long long>(index) + 1);
  if (field.isNullable()) markup.appendAttribute("rs:nullable", "true");
  if (isLong(field.type())) markup.appendAttribute("rs:maydefer", "true");
  if (!field.info().baseTable.empty()) markup.appendAttribute("rs:writeunknown", "true");
  markup.append(">");
  appendDatatype(markup, field);
  markup.append("</s:AttributeType>");
}

// What the text of a record set holds whatever its rows: its start through the schema, and the
// attribute names of the columns.
struct SchemaXml {
  std::string markup;
  std::vector<std::string> attributeNames;
};

SchemaXml schemaXmlOf(const std::vector<Field>& fields) {
  std::vector<std::string> names = attributeNames(fields);
  XmlMarkup markup;
  markup.append("<xml");
  for (const auto& [name, uri] : kNamespaces) markup.appendAttribute(name, uri);
  markup.append("><s:Schema id=\"RowsetSchema\"><s:ElementType name=\"row\" content=\"eltOnly\">");
  for (std::size_t index = 0; index < fields.size(); ++index) appendColumn(markup, fields[index], index, names[index]);
  markup.append("<s:extends type=\"rs:rowbase\"/></s:ElementType></s:Schema>");
  return {markup.take(), std::move(names)};
}

void appendKeyNumber(std::string& key, long long number) {
  char bytes[sizeof number];
  std::memcpy(bytes, &number, sizeof number);
  key.append(bytes, sizeof bytes);
}

void appendKeyField(std::string& key, const Field& field) {
  appendKeyNumber(key, static_cast<long long>(field.name().size()));
  key += field.name();
  appendKeyNumber(key, field.type());
  appendKeyNumber(key, field.definedSize());
  appendKeyNumber(key, field.precision());
  appendKeyNumber(key, field.numericScale());
  appendKeyNumber(key, (field.isNullable() ? 1 : 0) + (field.info().baseTable.empty() ? 0 : 2));
}

// The description of the columns that the statement cache shares with the snapshot (held by
// another owner besides it), or null: one read back from XML, or one of a statement the cache
// does not keep, is the snapshot's alone and would be met once.
std::shared_ptr<const std::vector<FieldInfo>> sharedDescription(const RecordsetData& data) {
  return data.described.use_count() > 1 ? data.described : nullptr;
}

// The fields as far as the schema tells them apart. A field that is its column's shared
// description is told by the address of that description (whoever keeps the key holds on to it,
// so that the address stays the description's); the others by what the schema says of them,
// with their position. Without a shared description, every field is told by what the schema
// says of it.
std::string schemaKeyOf(const std::vector<Field>& fields, const std::vector<FieldInfo>* shared) {
  constexpr std::size_t kRoomForAFewFields = 256;
  constexpr std::size_t kRoomForAField = 64;
  std::string key;
  key.reserve(shared != nullptr ? kRoomForAFewFields : kRoomForAField * fields.size() + kRoomForAFewFields);
  appendKeyNumber(key, static_cast<long long>(reinterpret_cast<std::uintptr_t>(shared)));
  appendKeyNumber(key, static_cast<long long>(fields.size()));
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (shared != nullptr && index < shared->size() && &fields[index].info() == &(*shared)[index]) continue;
    appendKeyNumber(key, static_cast<long long>(index));
    appendKeyField(key, fields[index]);
  }
  return key;
}

// The schemas written so far, by their fields: the record sets a server writes come from a few
// queries, and a schema is most of a short set's text. A set whose columns the statement cache
// describes is looked up by that description first, which costs little; a description met for
// the first time (another connection's, or one made again) then finds by the fields the schema
// written before. Shared by the threads that serve requests; each way of looking up starts
// afresh when it holds kMostKept.
class SchemaMemo {
 public:
  std::shared_ptr<const SchemaXml> of(const RecordsetData& data) {
    std::shared_ptr<const std::vector<FieldInfo>> shared = sharedDescription(data);
    if (!shared) return ofFields(data.fields);
    std::string key = schemaKeyOf(data.fields, shared.get());
    if (std::shared_ptr<const SchemaXml> found = find(byDescription_, key)) return found;
    return keep(byDescription_, std::move(key), {std::move(shared), ofFields(data.fields)});
  }

 private:
  struct Kept {
    std::shared_ptr<const std::vector<FieldInfo>> description;  // whose address the key holds, if any
    std::shared_ptr<const SchemaXml> schema;
  };
  using Schemas = std::unordered_map<std::string, Kept>;

  std::shared_ptr<const SchemaXml> ofFields(const std::vector<Field>& fields) {
    std::string key = schemaKeyOf(fields, nullptr);
    if (std::shared_ptr<const SchemaXml> found = find(byFields_, key)) return found;
    return keep(byFields_, std::move(key), {nullptr, std::make_shared<const SchemaXml>(schemaXmlOf(fields))});
  }

  std::shared_ptr<const SchemaXml> find(const Schemas& schemas, const std::string& key) {
    const std::lock_guard lock(mutex_);
    const auto found = schemas.find(key);
    return found == schemas.end() ? nullptr : found->second.schema;
  }

  std::shared_ptr<const SchemaXml> keep(Schemas& schemas, std::string key, Kept kept) {
    const std::lock_guard lock(mutex_);
    if (schemas.size() >= kMostKept) schemas.clear();
    return schemas.try_emplace(std::move(key), std::move(kept)).first->second.schema;
  }

  static constexpr std::size_t kMostKept = 256;
  std::mutex mutex_;
  Schemas byDescription_;
  Schemas byFields_;
};

SchemaMemo& schemaMemo() {
  static SchemaMemo memo;
  return memo;
}

// A value as its attribute: a text as it is (a binary's bytes in hex), a date in its ISO form; a
// text or whole number is written without a copy.
void appendValue(XmlMarkup& markup, std::string_view name, DataType type, const Variant& value) {
  switch (value.type()) {
    case VarType::String:
      if (isBinary(type)) return markup.appendAttribute(name, hexOf(value.asString()));
      return markup.appendAttribute(name, value.asString());
    case VarType::Integer:
    case VarType::Long: return appendNumber(markup, name, value.asLong());
    case VarType::Date: return markup.appendAttribute(name, value.asDate().toIsoString());
    case VarType::Currency: return markup.appendAttribute(name, value.asCurrency().toString());
    default: return markup.appendAttribute(name, CStr(value));
  }
}

// The last of the `given` texts for the attribute `name`, or null.
const ColumnText* lastGiven(std::string_view name, std::span<const ColumnText> given) {
  for (auto each = given.rbegin(); each != given.rend(); ++each) {
    if (each->name == name) return &*each;
  }
  return nullptr;
}

// A row element named `element`, with `given` texts set over its values one after the other (see
// saveAsXml): a column's last given text stands in the place of its value, and the texts for
// columns left out follow, each name once.
void appendRowElement(XmlMarkup& markup, std::string_view element, const RecordsetData& data,
                      std::span<const Variant> values, const std::vector<std::string>& names,
                      std::span<const ColumnText> given) {
  markup.append("<");
  markup.append(element);
  for (std::size_t index = 0; index < values.size(); ++index) {
    if (values[index].isNull()) continue;
    if (const ColumnText* text = lastGiven(names[index], given)) {
      markup.appendAttribute(names[index], text->text);
    } else {
      appendValue(markup, names[index], data.fields[index].type(), values[index]);
    }
  }
  const auto written = [&](std::string_view name) {
    const auto column = std::find(names.begin(), names.end(), name);
    return column != names.end() && !values[static_cast<std::size_t>(column - names.begin())].isNull();
  };
  for (std::size_t index = 0; index < given.size(); ++index) {
    const std::string_view name = given[index].name;
    if (written(name) || lastGiven(name, given.first(index)) != nullptr) continue;
    markup.appendAttribute(name, lastGiven(name, given)->text);
  }
  markup.append("/>");
}

// The row elements named `element`, one per record the filter shows; `firstRow` texts are set on
// the first.
void appendRowElements(XmlMarkup& markup, std::string_view element, const RecordsetData& data,
                       const std::vector<std::string>& names, std::span<const ColumnText> firstRow = {}) {
  for (std::size_t shown = 0; shown < static_cast<std::size_t>(data.count()); ++shown) {
    appendRowElement(markup, element, data, data.row(data.shownRow(shown)), names, firstRow);
    firstRow = {};
  }
}

void appendRows(XmlMarkup& markup, const RecordsetData& data, const std::vector<std::string>& names,
                std::span<const ColumnText> firstRow) {
  if (data.count() == 0) return markup.append("<rs:data/>");
  markup.append("<rs:data>");
  appendRowElements(markup, kRowElement, data, names, firstRow);
  markup.append("</rs:data>");
}

// The text of a record set after its schema: its rows and the end.
std::string rowsXmlText(const RecordsetData& data, const SchemaXml& schema, std::span<const ColumnText> firstRow) {
  XmlMarkup rows;
  appendRows(rows, data, schema.attributeNames, firstRow);
  rows.append("</xml>");
  return rows.take();
}

// ---- Reading -------------------------------------------------------------------------------

[[noreturn]] void raiseIncomplete() {
  throw RuntimeError(errnum::kDbUnspecified, "Recordset cannot be created. Source XML is incomplete or invalid.");
}

DataType dataTypeOf(const XmlNode& datatype) {
  const std::string dtType = datatype.attribute("dt:type");
  const std::string dbType = datatype.attribute("rs:dbtype");
  const bool fixed = datatype.attribute("rs:fixedlength") == "true";
  const bool isLongText = datatype.attribute("rs:long") == "true";
  const XmlType* sameNames = nullptr;
  const XmlType* sameType = nullptr;
  for (const XmlType& entry : kXmlTypes) {
    if (entry.dtType != dtType) continue;
    if (sameType == nullptr) sameType = &entry;
    if (entry.dbType != dbType) continue;
    if (sameNames == nullptr) sameNames = &entry;
    // Texts of one kind differ in their flags only.
    if (isLong(entry.type) == isLongText && (isLong(entry.type) || isFixedLength(entry.type) == fixed)) {
      return entry.type;
    }
  }
  if (sameNames != nullptr) return sameNames->type;
  return sameType != nullptr ? sameType->type : adVarWChar;
}

int numberAttribute(const XmlNode& node, std::string_view name, int otherwise) {
  const auto number = wholeNumberOf(node.attribute(name));
  return number && *number >= 0 && *number <= std::numeric_limits<int>::max() ? static_cast<int>(*number) : otherwise;
}

FieldInfo fieldOfSchema(const XmlNode& attributeType) {
  FieldInfo info;
  info.name = attributeType.findAttribute("rs:name").value_or(attributeType.attribute("name"));
  info.nullable = attributeType.attribute("rs:nullable") == "true";
  const XmlNode datatype = attributeType.child("s:datatype");
  if (!datatype) {
    info.declared = {adVarWChar, 4000};
    return info;
  }
  info.declared.type = dataTypeOf(datatype);
  const auto size = wholeNumberOf(datatype.attribute("dt:maxLength"));
  info.declared.definedSize = size && *size > 0 && *size <= std::numeric_limits<long>::max() ? *size : 0;
  info.declared.precision = numberAttribute(datatype, "rs:precision", 255);
  info.declared.numericScale = numberAttribute(datatype, "rs:scale", 0);
  return info;
}

}  // namespace

std::string saveAsXmlText(const Recordset& recordset, std::span<const ColumnText> firstRow) {
  const RecordsetData& data = recordsetData(recordset);
  const std::shared_ptr<const SchemaXml> schema = schemaMemo().of(data);
  const std::string rows = rowsXmlText(data, *schema, firstRow);
  std::string text;
  text.reserve(schema->markup.size() + rows.size());
  text.append(schema->markup).append(rows);
  return text;
}

std::string saveRowsAsXmlText(const Recordset& recordset, std::string_view rowElement) {
  const RecordsetData& data = recordsetData(recordset);
  XmlMarkup markup;
  appendRowElements(markup, rowElement, data, schemaMemo().of(data)->attributeNames);
  return markup.take();
}

// The schema is kept as the memo keeps it, shared by the documents, and the rows after it.
void saveAsXml(const Recordset& recordset, XmlDocument& document, std::span<const ColumnText> firstRow) {
  const RecordsetData& data = recordsetData(recordset);
  std::shared_ptr<const SchemaXml> schema = schemaMemo().of(data);
  std::string rows = rowsXmlText(data, *schema, firstRow);
  const std::string* const markup = &schema->markup;
  document.loadWrittenXML(std::shared_ptr<const std::string>(std::move(schema), markup), std::move(rows));
}

Recordset recordsetFromXml(const XmlNode& root) {
  if (!root) raiseIncomplete();
  const XmlNode elementType = root.selectSingleNode("s:Schema/s:ElementType");
  if (!elementType) raiseIncomplete();
  std::vector<FieldInfo> infos;
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> indexOfName;
  for (const XmlNode& column : elementType.children()) {
    if (column.name() != "s:AttributeType") continue;
    indexOfName.emplace(column.attribute("name"), infos.size());
    infos.push_back(fieldOfSchema(column));
  }
  if (infos.empty()) raiseIncomplete();
  auto data = std::make_unique<RecordsetData>();
  data->described = std::make_shared<const std::vector<FieldInfo>>(std::move(infos));
  data->fields.reserve(data->described->size());
  for (const FieldInfo& info : *data->described) data->addField(info);

  data->width = data->fields.size();
  std::vector<const std::string_view*> texts;  // of a row's columns, null for one left out
  for (const XmlNode& row : root.selectNodes("rs:data/z:row")) {
    texts.assign(data->width, nullptr);
    const auto attributes = row.attributes();
    for (const auto& [name, text] : attributes) {
      const auto found = indexOfName.find(name);
      if (found != indexOfName.end()) texts[found->second] = &text;
    }
    data->addRow([&](std::size_t column) {
      return texts[column] ? valueOfText(data->fields[column].type(), std::string(*texts[column])) : Variant::null();
    });
  }
  data->cursorType = adOpenStatic;
  Recordset recordset;
  openRecordset(recordset, std::move(data));
  return recordset;
}

}  // namespace corvane::db
