#include "platform/tsql/TsqlTranslator.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "platform/tsql/SqliteStatement.h"
#include "platform/tsql/TsqlCatalog.h"
#include "platform/tsql/TsqlParser.h"

namespace corvane::db {

namespace {
// Texts carry their literal values, so most are seen once; the memo is emptied when it reaches
// this size rather than growing with the life of the process.
constexpr std::size_t kCacheLimit = 20000;

// Entries kept per text or shape: one per set of versions met, so that accounts whose schemas
// differ, served by one process, do not take turns translating.
constexpr std::size_t kVersionsPerText = 4;

// The statement that reads the schema version of the database `name`, written once for each name
// a thread meets (a connection has a few: main, temp and the attached ones), as versions are read
// for every request.
const std::string& versionQueryOf(const char* name) {
  constexpr std::size_t kNamesKept = 16;
  thread_local std::vector<std::pair<std::string, std::string>> written;
  for (const auto& [known, query] : written) {
    if (known == name) return query;
  }
  if (written.size() == kNamesKept) written.erase(written.begin());
  return written.emplace_back(name, "PRAGMA " + quoteSqliteName(name) + ".schema_version").second;
}

// The schema version of one database of db; "?" when it cannot be read, so that what depends
// on it is translated again rather than trusted. SQLite raises a database's version with every
// change of its schema.
std::string schemaVersion(sqlite3* db, const char* name, StatementCache* statements) {
  try {
    const StatementLease statement = StatementCache::lease(statements, db, versionQueryOf(name));
    if (statement.get() == nullptr || sqlite3_step(statement.get()) != SQLITE_ROW) return "?";
    return std::to_string(sqlite3_column_int64(statement.get(), 0));
  } catch (const std::exception&) {
    return "?";
  }
}

int databaseCount(sqlite3* db) {
  int count = 0;
  while (sqlite3_db_name(db, count) != nullptr) ++count;
  return count;
}

// Keeps at most kVersionsPerText entries under a key.
template <typename Kept, typename Entry>
void keepEntry(Kept& entries, std::string_view key, Entry entry) {
  if (entries.size() >= kCacheLimit) entries.clear();
  std::vector<std::shared_ptr<const Entry>>& kept = entries.try_emplace(std::string(key)).first->second;
  std::erase_if(kept, [&](const std::shared_ptr<const Entry>& old) { return old->readUnder == entry.readUnder; });
  if (kept.size() >= kVersionsPerText) kept.erase(kept.begin());
  kept.push_back(std::make_shared<const Entry>(std::move(entry)));
}

// The tables a translation read, as its key names them; null when not known: a program written
// by its shape's template (see translateNew) was not read here, and the reads then fall short of
// the schemas it was read under.
std::shared_ptr<const std::vector<TsqlTableRead>> tablesRead(const std::vector<TsqlTableRead>& reads,
                                                             const Program& program,
                                                             const std::vector<std::string>& names) {
  std::vector<TsqlTableRead> tables;
  SchemaSet covered = 0;
  for (const TsqlTableRead& read : reads) {
    covered |= read.found->schemasRead;
    tables.push_back({read.schema, markedName(read.table, names), read.found});
  }
  if (covered != program.schemasRead()) return nullptr;
  return std::make_shared<const std::vector<TsqlTableRead>>(std::move(tables));
}

}  // namespace

// The schema versions of a connection's databases, each read when a translation first asks for
// it: for a known translation, only the versions of the schemas it read. Inside a transaction a
// version read once stays current until it ends (see CatalogMemo).
class TsqlTranslator::SchemaVersions {
 public:
  SchemaVersions(sqlite3* db, StatementCache* statements, CatalogMemo& catalog)
      : db_(db), statements_(statements), catalog_(catalog) {}

  // The version of database `index`; "?" when it cannot be read. Inside a transaction or a
  // request a version read once stays current for the rest of it: the catalog's, which holds it, is
  // answered (valid until the next version is asked for), and nothing is counted or copied.
  const std::string& of(int index) {
    if (index < 0) return unreadable();
    const auto at = static_cast<std::size_t>(index);
    if (const std::string* current = catalog_.currentVersion(db_, at)) return *current;
    if (at >= count()) return unreadable();
    read_.resize(count());
    std::string& version = read_[at];
    if (version.empty()) {
      version = read(at);
      if (readable(version)) catalog_.versionRead(db_, at, version);
    }
    return version;
  }

  // Every database's version ("12,3,0,40,"), as the connection's column memo is kept under.
  const std::string& all() {
    if (!all_.empty()) return all_;
    for (std::size_t index = 0; index < count(); ++index) all_ += of(static_cast<int>(index)) + ',';
    catalog_.useVersions(all_);
    return all_;
  }

  // The versions of the schemas in `schemas` (every one and their count for kEverySchema);
  // nullopt when one cannot be read.
  std::optional<VersionsRead> of(SchemaSet schemas) {
    VersionsRead readUnder;
    for (std::size_t index = 0; index < count(); ++index) {
      if (index < 64 && (schemas & (SchemaSet{1} << index)) == 0) continue;
      const std::string& version = of(static_cast<int>(index));
      if (!readable(version)) return std::nullopt;
      readUnder.emplace_back(static_cast<int>(index), version);
    }
    if (schemas == kEverySchema) readUnder.emplace_back(-1, std::to_string(count()));
    return readUnder;
  }

  // The versions of the schemas in `schemas` as the catalog is told a program was read under them
  // ("0:12,3:40,"); "?" when one cannot be read.
  std::string versionsText(SchemaSet schemas) {
    const std::optional<VersionsRead> readUnder = of(schemas);
    return readUnder ? textOf(*readUnder) : "?";
  }
  static std::string textOf(const VersionsRead& readUnder) {
    std::string text;
    for (const auto& [index, version] : readUnder)
      text.append(std::to_string(index)).append(1, ':').append(version) += ',';
    return text;
  }

  // The schemas of `readUnder` whose versions changed since; nullopt when the databases are others.
  std::optional<SchemaSet> changedSince(const VersionsRead& readUnder) {
    SchemaSet changed = 0;
    for (const auto& [index, version] : readUnder) {
      if (index < 0 && version != std::to_string(count())) return std::nullopt;
      if (index >= 0 && of(index) != version) changed |= index < 64 ? SchemaSet{1} << index : kEverySchema;
    }
    return changed;
  }

  // True when a translation read under `readUnder` that read `tables` (null: not known) is current
  // for a text of the scratch names `names`: when every version of `readUnder` is the present one,
  // or, for a database whose version changed, every table it read there answers the columns it did.
  // A translation read from a text of other scratch names (`renamed`) is current only when every
  // scratch table it read answers as the text's own does.
  bool current(const VersionsRead& readUnder, const TablesRead* tables = nullptr,
               const std::vector<std::string>& names = {}, bool renamed = false) {
    const std::optional<SchemaSet> changes = changedSince(readUnder);
    if (!changes) return false;
    const SchemaSet changed = *changes;
    if (changed == 0 && !renamed) return true;
    // Once all() is read, the columns the connection keeps are those of the present versions.
    if (tables == nullptr || !readable(all())) return false;
    for (const TsqlTableRead& read : *tables) {
      const std::string& table = unmarkedName(read.table, names);
      const bool scratch = &table != &read.table;
      const bool asked = (read.found->schemasRead & changed) != 0 || (renamed && scratch);
      if (asked && !TsqlCatalog(db_, &catalog_).answers(read.schema, table, read.found)) return false;
    }
    return true;
  }

  static bool readable(const std::string& versions) { return versions.find('?') == std::string::npos; }

 private:
  // The databases of the connection, counted when first asked for.
  std::size_t count() {
    if (count_ == 0) count_ = static_cast<std::size_t>(databaseCount(db_));
    return count_;
  }
  // The key of the database's schema version (see CatalogMemo::schemaKey); "?" when the version
  // cannot be read.
  std::string read(std::size_t index) const {
    const std::string version = schemaVersion(db_, sqlite3_db_name(db_, static_cast<int>(index)), statements_);
    return readable(version) ? catalog_.schemaKey(db_, index, version) : version;
  }
  static const std::string& unreadable() {
    static const std::string text = "?";
    return text;
  }

  sqlite3* db_;
  StatementCache* statements_;
  CatalogMemo& catalog_;
  std::size_t count_ = 0;          // not counted yet while 0
  std::vector<std::string> read_;  // by index, outside a transaction and a request; empty: not read yet
  std::string all_;
};

std::shared_ptr<const Program> TsqlTranslator::translateText(sqlite3* db, std::string_view tsql,
                                                             StatementCache* statements, CatalogMemo& catalog) {
  catalog.settle(db);
  SchemaVersions versions(db, statements, catalog);
  const ScratchText text = scratchTextOf(tsql);
  const std::shared_ptr<const Known> known = knownText(text, versions);
  std::shared_ptr<const Program> program = known ? programOf(db, tsql, *known, text.names) : nullptr;
  std::shared_ptr<const Shape> readShape;
  if (program) {
    noteRoad(known->names == text.names ? Road::kept : Road::renamed, tsql);
  } else {
    catalog.readsBegin();
    NewProgram translated = translateNew(db, text, versions, catalog);
    noteRoad(translated.road, tsql);
    program = std::move(translated.program);
    readShape = std::move(translated.readShape);
    std::vector<TsqlTableRead> reads = catalog.readsTaken();
    if (!translated.fromTemplate) keepProgram(text, versions, program, reads, known.get());
  }
  tellVersions(catalog, versions, program, known.get(), readShape.get());
  return program;
}

// A kept translation, or a shape's, found under the versions it was kept under tells them as it
// keeps them, without writing them again.
void TsqlTranslator::tellVersions(CatalogMemo& catalog, SchemaVersions& versions,
                                  const std::shared_ptr<const Program>& program, const Known* known,
                                  const Shape* shape) {
  if (known && known->program == program && versions.changedSince(known->readUnder) == SchemaSet{0}) {
    catalog.setProgramVersions(known->readUnderText);
  } else if (shape && versions.changedSince(shape->readUnder) == SchemaSet{0}) {
    catalog.setProgramVersions(shape->readUnderText);
  } else {
    catalog.setProgramVersions(versions.versionsText(program->schemasRead()));
  }
}

std::shared_ptr<const Program> TsqlTranslator::translate(sqlite3* db, std::string_view tsql, StatementCache* statements,
                                                         CatalogMemo& catalog) {
  auto program = translateText(db, tsql, statements, catalog);
  // The program runs next; what it changes of a schema is read again by the next translation.
  if (program->changesSchema()) catalog.schemaChanging(db);
  return program;
}

void TsqlTranslator::noteRoad(Road road, std::string_view tsql) {
  roads_[static_cast<std::size_t>(road)].fetch_add(1, std::memory_order_relaxed);
  static const bool traced = std::getenv("CORVANE_TSQL_ROADS") != nullptr;
  if (!traced) return;
  std::string line(tsql);  // one line a text, so that the trace can be counted and sorted by line
  std::ranges::replace(line, '\n', ' ');
  std::ranges::replace(line, '\r', ' ');
  std::fprintf(stderr, "%s\t%s\n", roadName(road), line.c_str());
}

std::uint64_t TsqlTranslator::textsBy(Road road) const {
  return roads_[static_cast<std::size_t>(road)].load(std::memory_order_relaxed);
}

const char* TsqlTranslator::roadName(Road road) {
  static constexpr std::array<const char*, kRoads> kNames = {"kept", "renamed", "reader", "shape", "fresh"};
  return kNames[static_cast<std::size_t>(road)];
}

namespace {

// Builds with assertions (Debug builds, the fuzzing targets) check every program a road gives
// against the text read afresh from the schema, without the connection's memo, so that the check
// changes nothing a build without them would do: a kept or renamed program is the text's own, and
// a template's, with its values written in, is too. A difference raises std::logic_error.
#ifdef NDEBUG
constexpr bool kChecksRoads = false;
#else
constexpr bool kChecksRoads = true;
#endif

void checkAfresh(sqlite3* db, std::string_view tsql, const Program& program, TsqlTranslator::Road road) {
  if (!(program == translateTsql(db, tsql))) {
    throw std::logic_error(std::string("the ") + TsqlTranslator::roadName(road) +
                           " road gives a program other than the text's own: " + std::string(tsql));
  }
}

void checkTemplate(sqlite3* db, std::string_view tsql, const LiteralTemplate& shared,
                   const std::vector<ProgramLiteral>& values, TsqlTranslator::Road road) {
  if (kChecksRoads) checkAfresh(db, tsql, shared.renderWrittenIn(values), road);
}

// Checked as checkAfresh: a reader reads the values and the shape shapeOf reads.
void checkReader(const ScratchText& text, const ShapeReader& reader, const std::vector<ProgramLiteral>& values) {
  const std::optional<LiteralShape> shape = shapeOf(text.text);
  if (!shape || markedText(shape->key, text.names) != reader.key() || shape->values != values) {
    throw std::logic_error("a shape's reader reads a text otherwise than its shape: " + std::string(text.text));
  }
}

// True when values read from a marked text hold a marker: such a value held a scratch name, which
// the text's own shape keeps as a value of the name's length, not of its marker's.
bool holdAMarker(const std::vector<ProgramLiteral>& values) {
  return std::ranges::any_of(values, [](const ProgramLiteral& value) { return holdsMarker(value.value); });
}

}  // namespace

TsqlTranslator::NewProgram TsqlTranslator::translateNew(sqlite3* db, const ScratchText& text, SchemaVersions& versions,
                                                        CatalogMemo& catalog) {
  const std::string_view tsql = text.text;
  // A text of scratch names is read and known by its marked text: its names differ from request
  // to request. Its statements differ from request to request too, so its values are written in,
  // as its own text's would be.
  const bool named = !text.names.empty();
  if (NewProgram read = programOfReadShape(db, text, versions); read.program) return read;
  const std::optional<LiteralShape> shape = shapeOf(tsql);
  const std::optional<std::string> key = shape ? markedText(shape->key, text.names) : std::nullopt;
  const std::shared_ptr<const Shape> known = key ? knownShape(*key, versions, text.names) : nullptr;
  if (const std::shared_ptr<const LiteralTemplate> shared = known ? templateFor(*known, text.names) : nullptr) {
    checkTemplate(db, tsql, *shared, shape->values, Road::shape);
    keepReader(text, *shape);
    if (named) return {std::make_shared<const Program>(shared->renderWrittenIn(shape->values)), Road::shape, true};
    return {std::make_shared<const Program>(shared->render(shape->values)), Road::shape, true};
  }
  // Read afresh, under every version: the columns the connection keeps are of all of them.
  if (!SchemaVersions::readable(versions.all())) return {std::make_shared<const Program>(translateTsql(db, tsql))};
  Program fresh = translateTsql(db, tsql, &catalog);
  std::optional<Shape> now = key ? nextShape(db, tsql, *shape, fresh, known.get(), text.names, catalog) : std::nullopt;
  if (!now) return {std::make_shared<const Program>(std::move(fresh))};
  // A template just made from this text serves it, values as parameters, unless it names scratch
  // tables.
  const std::shared_ptr<const LiteralTemplate> made = !named && now->names == text.names ? now->shared : nullptr;
  if (std::optional<VersionsRead> readUnder = versions.of(fresh.schemasRead())) {
    now->readUnder = std::move(*readUnder);
    now->readUnderText = SchemaVersions::textOf(now->readUnder);
    now->tables = tablesRead(catalog.readsSoFar(), fresh, text.names);
    keepShape(*key, std::move(*now));
    if (made) keepReader(text, *shape);
  }
  if (made) return {std::make_shared<const Program>(made->render(shape->values)), Road::fresh, true};
  return {std::make_shared<const Program>(std::move(fresh))};
}

// A shape is shared from its second text, so that a text met once costs one reading; its
// template serves texts of other scratch names from the first such text that reads as the
// template renamed.
std::optional<TsqlTranslator::Shape> TsqlTranslator::nextShape(sqlite3* db, std::string_view tsql,
                                                               const LiteralShape& shape, const Program& fresh,
                                                               const Shape* known,
                                                               const std::vector<std::string>& names,
                                                               CatalogMemo& catalog) {
  Shape now;
  if (known == nullptr) {
    now.seenOnce = true;
    now.names = names;
  } else if (known->seenOnce) {
    now.shared = templateOf(db, tsql, shape, fresh, catalog);
    now.names = names;
  } else if (known->shared) {
    std::optional<LiteralTemplate> withMarkers = marked(*known->shared, known->names);
    const std::optional<LiteralTemplate> other = withMarkers ? unmarked(*withMarkers, names) : std::nullopt;
    if (!other || !(other->renderWrittenIn(shape.values) == fresh)) return std::nullopt;
    now = *known;
    now.marked = std::make_shared<const LiteralTemplate>(std::move(*withMarkers));
  } else {
    return std::nullopt;  // its literals cannot be taken out
  }
  return now;
}

std::shared_ptr<const LiteralTemplate> TsqlTranslator::templateFor(const Shape& known,
                                                                   const std::vector<std::string>& names) {
  if (!known.shared || known.names == names) return known.shared;
  if (!known.marked) return nullptr;
  std::optional<LiteralTemplate> other = unmarked(*known.marked, names);
  return other ? std::make_shared<const LiteralTemplate>(std::move(*other)) : nullptr;
}

// The latest entry kept under `key` that serves; the entries are taken out of the lock, as `serves`
// may read versions and columns from the database, into room for as many as are kept.
template <typename Entry, typename Serves>
std::shared_ptr<const Entry> TsqlTranslator::latestEntry(const Kept<Entry>& entries, std::string_view key,
                                                         const Serves& serves) {
  std::array<std::shared_ptr<const Entry>, kVersionsPerText> kept;
  std::size_t count = 0;
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = entries.find(key); found != entries.end()) {
      count = std::min(found->second.size(), kept.size());
      std::copy_n(found->second.begin(), count, kept.begin());
    }
  }
  for (std::size_t at = count; at-- > 0;) {
    if (serves(*kept[at])) return kept[at];
  }
  return nullptr;
}

std::shared_ptr<const TsqlTranslator::Known> TsqlTranslator::knownText(const ScratchText& text,
                                                                       SchemaVersions& versions) {
  return latestEntry(cache_, text.key(), [&](const Known& known) {
    return versions.current(known.readUnder, known.tables.get(), text.names, known.names != text.names);
  });
}

std::shared_ptr<const Program> TsqlTranslator::programOf(sqlite3* db, std::string_view tsql, const Known& known,
                                                         const std::vector<std::string>& names) {
  std::shared_ptr<const Program> program = known.program;
  if (known.names != names) {
    std::optional<Program> renamed = known.marked ? unmarked(*known.marked, names) : std::nullopt;
    if (!renamed) return nullptr;
    program = std::make_shared<const Program>(std::move(*renamed));
  }
  if (kChecksRoads) checkAfresh(db, tsql, *program, known.names == names ? Road::kept : Road::renamed);
  return program;
}

std::shared_ptr<const TsqlTranslator::Shape> TsqlTranslator::knownShape(const std::string& key,
                                                                        SchemaVersions& versions,
                                                                        const std::vector<std::string>& names) {
  return latestEntry(shapes_, key, [&](const Shape& shape) {
    return versions.current(shape.readUnder, shape.tables.get(), names, shape.names != names);
  });
}

TsqlTranslator::NewProgram TsqlTranslator::programOfReadShape(sqlite3* db, const ScratchText& text,
                                                              SchemaVersions& versions) {
  const std::string_view read = text.key();
  const bool named = !text.names.empty();
  std::optional<std::vector<ProgramLiteral>> values;
  const std::shared_ptr<const ShapeReader> reader =
      latestEntry(readers_, ShapeReader::indexOf(read), [&](const ShapeReader& kept) {
        values = kept.valuesOf(read);
        return values && !(named && holdAMarker(*values));
      });
  if (!reader) return {};
  if (kChecksRoads) checkReader(text, *reader, *values);
  std::shared_ptr<const Shape> known = knownShape(reader->key(), versions, text.names);
  const std::shared_ptr<const LiteralTemplate> shared = known ? templateFor(*known, text.names) : nullptr;
  if (!shared) return {};
  checkTemplate(db, text.text, *shared, *values, Road::reader);
  if (named) return {std::make_shared<const Program>(shared->renderWrittenIn(*values)), Road::reader, true};
  return {std::make_shared<const Program>(shared->render(*values)), Road::reader, true, std::move(known)};
}

void TsqlTranslator::keepReader(const ScratchText& text, const LiteralShape& shape) {
  std::optional<ShapeReader> reader = ShapeReader::of(text.text, shape);
  if (reader && !text.names.empty()) reader = marked(*reader, text.names);
  if (!reader) return;
  const std::string_view index = ShapeReader::indexOf(text.key());
  const std::lock_guard lock(mutex_);
  if (readers_.size() >= kCacheLimit) readers_.clear();
  auto& kept = readers_.try_emplace(std::string(index)).first->second;
  const auto sameShape = [&](const std::shared_ptr<const ShapeReader>& old) { return old->key() == reader->key(); };
  if (std::any_of(kept.begin(), kept.end(), sameShape)) return;
  // as many as are looked at: shapes of one index differ in the lengths of their texts' values
  if (kept.size() >= kVersionsPerText) kept.erase(kept.begin());
  kept.push_back(std::make_shared<const ShapeReader>(std::move(*reader)));
}

void TsqlTranslator::keepProgram(const ScratchText& text, SchemaVersions& versions,
                                 std::shared_ptr<const Program> program, const std::vector<TsqlTableRead>& reads,
                                 const Known* before) {
  std::optional<VersionsRead> readUnder = versions.of(program->schemasRead());
  if (!readUnder) return;
  std::string readUnderText = SchemaVersions::textOf(*readUnder);
  Known known{.readUnder = std::move(*readUnder),
              .readUnderText = std::move(readUnderText),
              .tables = tablesRead(reads, *program, text.names),
              .names = text.names,
              .program = program,
              .marked = nullptr};
  // Shared by name from the second text of the key, when the first, its names marked, reads as
  // this one with this text's names put in.
  if (before) {
    std::optional<Program> withMarkers = marked(*before->program, before->names);
    if (withMarkers && unmarked(*withMarkers, text.names) == *program) {
      known.marked = std::make_shared<const Program>(std::move(*withMarkers));
    }
  }
  const std::lock_guard lock(mutex_);
  keepEntry(cache_, text.key(), std::move(known));
}

void TsqlTranslator::keepShape(const std::string& key, Shape shape) {
  const std::lock_guard lock(mutex_);
  keepEntry(shapes_, key, std::move(shape));
}

std::shared_ptr<const LiteralTemplate> TsqlTranslator::templateOf(sqlite3* db, std::string_view tsql,
                                                                  const LiteralShape& shape, const Program& fresh,
                                                                  CatalogMemo& catalog) {
  std::optional<LiteralTemplate> made;
  try {
    made = LiteralTemplate::fromPlaceholders(translateTsql(db, tokensWithPlaceholders(tsql, shape), &catalog), shape);
  } catch (const std::exception&) {
    return nullptr;  // a placeholder is not read as the value was
  }
  if (!made || !(made->renderWrittenIn(shape.values) == fresh)) return nullptr;
  return std::make_shared<const LiteralTemplate>(std::move(*made));
}

TsqlTranslator& TsqlTranslator::shared() {
  static TsqlTranslator translator;
  return translator;
}

}  // namespace corvane::db
