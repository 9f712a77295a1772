#pragma once
// For the database layer only: the snapshot behind an open record set. A record set reads its
// whole result when it opens; navigation, filters and the XML persistence work on this copy.

#include <algorithm>
#include <cstddef>
#include <forward_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/com/PlatformOnly.h"
#include "platform/com/Variant.h"
#include "platform/db/Field.h"
#include "platform/db/Recordset.h"

namespace corvane::db {

struct RecordsetData {
  RecordsetData() = default;
  // Fields point back at their snapshot, so it stays where it was made.
  RecordsetData(const RecordsetData&) = delete;
  RecordsetData& operator=(const RecordsetData&) = delete;

  std::vector<Field> fields;
  // What the fields are described by, kept where it is while the snapshot lives: the descriptions
  // of the columns read (those of a kept statement shared by every set read from it), and the
  // set's own copies of those its query tells otherwise.
  std::shared_ptr<const std::vector<FieldInfo>> described;
  std::forward_list<FieldInfo> ownInfos;
  // The values of the rows, one row after the other and `width` values to a row, one per field
  // (a snapshot has at least one): row r holds values[r * width] to values[r * width + width - 1].
  // One vector holds them all, so that reading and freeing a snapshot costs a few allocations
  // however many rows it has.
  std::size_t width = 0;
  std::vector<Variant> values;
  // The rows that the filter shows, in order; without a filter every row shows.
  std::optional<std::vector<std::size_t>> filtered;
  long position = 0;  // index into the rows shown; -1 is BOF, count() is EOF
  CursorType cursorType = adOpenForwardOnly;
  std::string filter;

  static constexpr std::size_t kFirstRows = 8;
  static constexpr std::size_t kFirstValues = 24;

  std::size_t rowCount() const { return values.size() / width; }
  std::span<const Variant> row(std::size_t index) const { return {values.data() + index * width, width}; }
  // The rows shown, and which row the one at `shown` is.
  long count() const { return static_cast<long>(filtered ? filtered->size() : rowCount()); }
  std::size_t shownRow(std::size_t shown) const { return filtered ? (*filtered)[shown] : shown; }
  bool hasCurrentRecord() const { return position >= 0 && position < count(); }
  std::span<const Variant> currentRow() const { return row(shownRow(static_cast<std::size_t>(position))); }
  // Adds a field described by `info`, one of the descriptions above.
  void addField(const FieldInfo& info) { fields.emplace_back(*this, fields.size(), info); }
  // A copy of `info` that the snapshot keeps, to be changed.
  FieldInfo& ownCopy(const FieldInfo& info) { return ownInfos.emplace_front(info); }
  // Adds a row, its values given by `valueOf(column)` for each column in turn. Room is made for a
  // few rows at once: most sets hold one or a few, and a set that grows doubles from there. A
  // narrow set (a list of ids) starts with room for kFirstValues values, a block that the
  // allocator still serves from its small sizes.
  template <typename ValueOf>
  void addRow(ValueOf valueOf) {
    if (values.size() == values.capacity()) {
      values.reserve(std::max({kFirstRows * width, kFirstValues, 2 * values.size()}));
    }
    for (std::size_t column = 0; column < width; ++column) values.push_back(valueOf(column));
  }
};

// Raises 0x800A0BCD: the operation needs a current record and there is none.
[[noreturn]] void raiseNoCurrentRecord();

// The snapshot of an open record set; raises 0x800A0E78 when it is closed.
RecordsetData& recordsetData(Recordset& recordset);
const RecordsetData& recordsetData(const Recordset& recordset);
// Opens `recordset` on a snapshot built by the layer (read back from XML, for one).
void openRecordset(Recordset& recordset, std::unique_ptr<RecordsetData> data);

// ---- Filters (RecordsetFilter.cpp) ----

// One comparison of a filter text such as "a=0 and b<>'' and c='x' and d= null".
struct FilterCriterion {
  enum class Comparison { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
  std::size_t field = 0;
  Comparison comparison = Comparison::Equal;
  std::optional<std::string> literal;  // nullopt: null
};

// Reads a filter text: comparisons of a field with a number, an apostrophe-quoted text or null,
// joined by "and"; an empty text gives no criteria. Raises 0x800A0BB9 for text it cannot read
// and 0x800A0CC1 for an unknown field name.
std::vector<FilterCriterion> parseFilter(std::string_view text, const std::vector<Field>& fields);
// Whether `row` (its values, one per field) meets every criterion. Texts compare without regard
// to case or trailing blanks, numbers, dates and Booleans by value; null equals only a Null field.
bool passesFilter(const std::vector<FilterCriterion>& criteria, std::span<const Variant> row);

}  // namespace corvane::db
