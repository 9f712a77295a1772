#pragma once
// Turns the T-SQL the business code writes into SQLite statements with the meaning SQL Server
// gives them: a lexer and a small recursive parser over SELECT, INSERT, UPDATE, DELETE, the
// DDL of temp tables and short batches (translateTsql, TsqlParser.h). Text it cannot read is
// refused, never guessed at.
//
// Reading a text afresh costs tens of thousands of instructions, and a request sends tens of
// texts, most of them met before, or differing from one met before only in their values or in the
// names of their scratch tables. TsqlTranslator keeps, for the whole process, what lets such a
// text skip the reading. The words it uses:
// - scratch name: the name of a table in tempdb made for one request, which holds a digit
//   (`tempdb..vqtmpG4A0B...1753988`; see ScratchNames).
// - marked text: the text with each scratch name replaced by a marker, the same whatever the
//   names; the key a program is kept under. Markers stand for scratch names alone.
// - value: a plain literal, as LiteralTemplate.h defines it.
// - shape: the text with its values taken out, each kept as its kind (a text of its length, a
//   number of its form): texts of one shape differ only in their values (see LiteralTemplate).
// - template: a shape's translation with a hole where each value goes, made from the translation
//   of the text's tokens with a placeholder in each value's place; it writes the program of any
//   text of the shape from the text's values (LiteralTemplate::render).
// - reader: reads the values of the texts of one shape byte for byte, without the lexer; kept
//   under the text up to its first value (ShapeReader).
// - current: what is kept was read under the schema versions of the databases its translation
//   read, and serves while it is current: while those are the versions, or while every table it
//   read answers the same columns (see translate).
//
// The roads from a text to its program, tried in this order; the first that serves gives it:
// 1. kept: the program kept under the text's marked text, read from a text of the same scratch
//    names: a look-up, and the schema versions it was read under.
// 2. renamed: the same, read from a text of other scratch names, with the text's names put in
//    (a draft's texts, whose scratch table is named anew in each request).
// 3. reader: a reader kept for the text's shape reads its values; the template writes the program.
// 4. shape: the lexer reads the text's shape (shapeOf); the template writes the program, and a
//    reader of the shape is kept.
// 5. fresh: the text is read afresh, and its program kept; the second text of a shape makes the
//    shape's template. A program a template wrote is not kept: its values are its own (most such
//    texts come once), and its shape serves the next text.
// The template writes a text's values as LiteralTemplate::render does, most of them as parameters,
// so that the next values share the prepared statements (see LiteralTemplate.h); a text of scratch
// names has them written in (renderWrittenIn), as its statements are its request's own.
//
// What the roads save depends on how many requests the process serves. One that serves request
// after request (a host that makes the classes through StandardClasses; the benches' Served/)
// reads a text afresh only the first times it or its shape comes: once warm, its texts take the
// kept road or a template's, and bench/README.md ("The translator's roads") says how to count what
// each road saves. `corvane call` serves one request in a process, whose translator starts empty:
// a text takes the kept road only when the process ran it before (at the login, or earlier in the
// request), and a template's road only when its shape came twice before. Of the 1,171 texts the
// 32 requests of examples/road.sh run, one `corvane call` each, 1,088 are read afresh, 78 take the
// kept road and 5 a template's: such a process gains little beyond the reading of the texts a
// request repeats (bench/README.md, "The translator's roads", counts them again).
//
// What is checked: builds with assertions (Debug builds, the fuzzing targets) check each program
// the kept and renamed roads give against the text read afresh, the values a reader reads against
// those shapeOf reads, and the program a template writes with the values written in
// (renderWrittenIn) against the text read afresh. A text of scratch names runs that program; a
// text without runs the template's program with its values bound as parameters (render), which no
// such check compares: fuzz/FuzzServedTranslation runs texts through every road as a connection
// does, on the demo account, and compares what they answer (rows, records affected, errors) with
// what the text read afresh answers.
// TsqlTranslator::textsBy counts the texts of each road; with CORVANE_TSQL_ROADS set in the
// environment each text's road is written to standard error.

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/com/PlatformOnly.h"
#include "platform/com/TextHash.h"
#include "platform/tsql/LiteralTemplate.h"
#include "platform/tsql/Program.h"
#include "platform/tsql/ScratchNames.h"
#include "platform/tsql/StatementCache.h"
#include "platform/tsql/TsqlCatalog.h"

namespace corvane::db {

class TsqlTranslator {
 public:
  // Translates one T-SQL text (one statement, or a batch), reading declared column types from db's
  // schema (main, vqsystem, tempdb) when needed, by the roads above. What is kept is read under the
  // schema of each database the translation read, as `catalog` (db's memo) keys it: its version,
  // the database it is (its file) and the generation of its schema, which moves when a change of it
  // is undone (CatalogMemo::schemaKey). When one of those changed, a kept program or template is
  // still current if every table it read in that database answers the same columns (a table made
  // again as it was), and is made again otherwise (a table made with other types). Raises
  // RuntimeError kDbStatement on text it cannot read. The version reads use the connection's kept
  // statements, and a text read afresh the columns the connection's earlier translations read. The
  // program is to be run next: when it makes, drops or alters a table, the catalog reads the
  // versions again for the next translation.
  std::shared_ptr<const Program> translate(sqlite3* db, std::string_view tsql, StatementCache* statements,
                                           CatalogMemo& catalog);

  static TsqlTranslator& shared();  // process-wide memo; thread-safe

  // The roads from a text to its program, in the order they are tried (see the top of this file).
  enum class Road { kept, renamed, reader, shape, fresh };
  static constexpr std::size_t kRoads = 5;
  // How many texts took `road` since the process began. With CORVANE_TSQL_ROADS set in the
  // environment, each text's road is also written to standard error ("reader<TAB>the text", on one
  // line).
  std::uint64_t textsBy(Road road) const;
  static const char* roadName(Road road);

 private:
  class SchemaVersions;
  // The version of each schema a translation read, by database index: it is current while they are
  // the same, whatever the other databases' versions.
  using VersionsRead = std::vector<std::pair<int, std::string>>;
  // The tables a translation asked for, each named as its text's key writes it (see
  // ScratchNames), with the columns it found.
  using TablesRead = std::vector<TsqlTableRead>;
  struct Known {
    VersionsRead readUnder;
    std::string readUnderText;                 // `readUnder` as the catalog is told it (see tellVersions)
    std::shared_ptr<const TablesRead> tables;  // null: they fall short of the schemas it was read under
    std::vector<std::string> names;            // the scratch names of the text it was read from
    std::shared_ptr<const Program> program;
    // `program` with markers for its scratch names, when it serves the texts of other names with
    // their names put in; null when it serves only its own.
    std::shared_ptr<const Program> marked;
  };
  // What is known of a shape, kept under its key with the scratch names marked.
  struct Shape {
    VersionsRead readUnder;
    std::string readUnderText;                      // `readUnder` as the catalog is told it
    std::shared_ptr<const TablesRead> tables;       // as for Known
    std::vector<std::string> names;                 // the scratch names of the text it was read from
    bool seenOnce = false;                          // met once: a template is made the next time
    std::shared_ptr<const LiteralTemplate> shared;  // null: its literals cannot be taken out
    // `shared` with markers for its scratch names, when it serves the texts of other names with
    // their names put in; null when it serves only its own.
    std::shared_ptr<const LiteralTemplate> marked;
  };

  std::shared_ptr<const Program> translateText(sqlite3* db, std::string_view tsql, StatementCache* statements,
                                               CatalogMemo& catalog);
  void noteRoad(Road road, std::string_view tsql);
  // A text not seen before under these versions: from the template of its shape when one is
  // known (see LiteralTemplate), else read afresh.
  struct NewProgram {
    std::shared_ptr<const Program> program;
    Road road = Road::fresh;
    // Written from its shape's template: not kept under its text, as it carries values of its own
    // (most such texts come once) and its shape keeps what the next text of the shape needs.
    bool fromTemplate = false;
    // The shape whose template wrote it when a shape's reader read the text: the program is
    // read under the versions the shape was read under.
    std::shared_ptr<const Shape> readShape = nullptr;
  };
  NewProgram translateNew(sqlite3* db, const ScratchText& text, SchemaVersions& versions, CatalogMemo& catalog);
  // What to keep of a shape whose text of the scratch names `names` reads as `fresh`, after
  // `known` (null: none); nullopt: nothing.
  static std::optional<Shape> nextShape(sqlite3* db, std::string_view tsql, const LiteralShape& shape,
                                        const Program& fresh, const Shape* known, const std::vector<std::string>& names,
                                        CatalogMemo& catalog);
  // The template of `known` for a text of the scratch names `names`; null when it serves only
  // its own.
  static std::shared_ptr<const LiteralTemplate> templateFor(const Shape& known, const std::vector<std::string>& names);
  // The template of `shape`, the shape of `tsql`, which reads as `fresh`; null when its literals
  // take part in the translation.
  static std::shared_ptr<const LiteralTemplate> templateOf(sqlite3* db, std::string_view tsql,
                                                           const LiteralShape& shape, const Program& fresh,
                                                           CatalogMemo& catalog);

  std::shared_ptr<const Known> knownText(const ScratchText& text, SchemaVersions& versions);
  // Tells the catalog the versions `program` was read under; `known`: the translation kept for its
  // text, `shape`: the shape whose template wrote it.
  static void tellVersions(CatalogMemo& catalog, SchemaVersions& versions,
                           const std::shared_ptr<const Program>& program, const Known* known, const Shape* shape);
  // The program of a known translation for a text of these scratch names (`tsql`); null when it
  // serves only its own.
  static std::shared_ptr<const Program> programOf(sqlite3* db, std::string_view tsql, const Known& known,
                                                  const std::vector<std::string>& names);
  std::shared_ptr<const Shape> knownShape(const std::string& key, SchemaVersions& versions,
                                          const std::vector<std::string>& names = {});
  // The program of a text of a shape whose template is current, read by its shape's reader from the
  // text's key; no program when no reader knows the text or its shape's template is not current.
  NewProgram programOfReadShape(sqlite3* db, const ScratchText& text, SchemaVersions& versions);
  // Keeps a reader of `shape`, the shape of `text`, under the index of the text's key, when no
  // reader of that shape is kept there.
  void keepReader(const ScratchText& text, const LiteralShape& shape);
  // Hashes a text and a view of it alike, so that a text is looked up without a copy.
  template <typename Entry>
  using Kept = std::unordered_map<std::string, std::vector<std::shared_ptr<const Entry>>, TextHash, std::equal_to<>>;
  template <typename Entry, typename Serves>
  std::shared_ptr<const Entry> latestEntry(const Kept<Entry>& entries, std::string_view key, const Serves& serves);
  // Keeps the translation of `text`, which read `reads`; `before`: the translation that was current
  // for its key, read from a text of other scratch names (else it served).
  void keepProgram(const ScratchText& text, SchemaVersions& versions, std::shared_ptr<const Program> program,
                   const std::vector<TsqlTableRead>& reads, const Known* before);
  void keepShape(const std::string& key, Shape shape);

  std::mutex mutex_;
  // By text and by shape key, one entry for each set of versions met (another account's, or
  // before and after a change of schema), the latest last.
  // The entries are shared with the look-ups that read them out of the lock.
  Kept<Known> cache_;
  Kept<Shape> shapes_;
  // The readers of shapes whose template was made, by index (see ShapeReader::indexOf).
  Kept<ShapeReader> readers_;
  std::array<std::atomic<std::uint64_t>, kRoads> roads_{};
};

}  // namespace corvane::db
