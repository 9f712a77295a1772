#pragma once
// Turns the T-SQL the business code writes into SQLite statements with the meaning SQL Server
// gives them: a lexer and a small recursive parser over SELECT, INSERT, UPDATE, DELETE, the
// DDL of temp tables and short batches. Text it cannot read is refused, never guessed at.

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/com/TextHash.h"
#include "platform/tsql/LiteralTemplate.h"
#include "platform/tsql/Program.h"
#include "platform/tsql/ScratchNames.h"
#include "platform/tsql/StatementCache.h"
#include "platform/tsql/TsqlCatalog.h"

namespace corvane::db {

class TsqlTranslator {
 public:
  // Translates one T-SQL text (one statement, or a batch), reading declared column types from
  // db's schema (main, vqsystem, tempdb) when needed. Cached by text and by the schema version of
  // each database whose schema the translation read; when one of those versions changed, the
  // translation still stands if every table it read in that database answers the same columns
  // (a table made again as it was), and is made again otherwise (a table made again with other
  // types). A text seen before costs the reading of those versions and a hash look-up; a text
  // that differs from one seen before only in the values of its plain literals shares its
  // translation (LiteralTemplate), and one that differs only in the names of its scratch tables
  // shares it with those names put in (ScratchNames); one that differs in both shares its shape's
  // template with its names put in.
  // Raises RuntimeError kDbStatement on text it cannot read. The version reads use the
  // connection's kept statements, and a text not seen before the columns the connection's
  // earlier translations read, when given. The program is to be run next: when it makes, drops
  // or alters a table, the catalog reads the versions again for the next translation.
  std::shared_ptr<const Program> translate(sqlite3* db, std::string_view tsql, StatementCache* statements = nullptr,
                                           CatalogMemo* catalog = nullptr);

  static TsqlTranslator& shared();  // process-wide memo; thread-safe

 private:
  class SchemaVersions;
  // The version of each schema a translation read, by database index: it stands while they are
  // the same, whatever the other databases' versions.
  using Stood = std::vector<std::pair<int, std::string>>;
  // The tables a translation asked for, each named as its text's key writes it (see
  // ScratchNames), with the columns it found.
  using TablesRead = std::vector<TsqlTableRead>;
  struct Known {
    Stood stood;
    std::string stands;                        // `stood` as the catalog is told it (see tellStanding)
    std::shared_ptr<const TablesRead> tables;  // null: not known (its shape's template wrote it)
    std::vector<std::string> names;            // the scratch names of the text it was read from
    std::shared_ptr<const Program> program;
    // `program` with markers for its scratch names, when it serves the texts of other names with
    // their names put in; null when it serves only its own.
    std::shared_ptr<const Program> marked;
  };
  // What is known of a shape, kept under its key with the scratch names marked.
  struct Shape {
    Stood stood;
    std::string stands;                             // `stood` as the catalog is told it
    std::shared_ptr<const TablesRead> tables;       // as for Known
    std::vector<std::string> names;                 // the scratch names of the text it was read from
    bool seenOnce = false;                          // met once: a template is made the next time
    std::shared_ptr<const LiteralTemplate> shared;  // null: its literals cannot be taken out
    // `shared` with markers for its scratch names, when it serves the texts of other names with
    // their names put in; null when it serves only its own.
    std::shared_ptr<const LiteralTemplate> marked;
  };

  std::shared_ptr<const Program> translateText(sqlite3* db, std::string_view tsql, StatementCache* statements,
                                               CatalogMemo* catalog);
  // A text not seen before under these versions: from the template of its shape when one is
  // known (see LiteralTemplate), else read afresh.
  struct NewProgram {
    std::shared_ptr<const Program> program;
    bool fromShape = false;  // written from its shape's template
    // The shape whose template wrote it when a shape's reader read the text: the program stands
    // on the versions the shape stood on.
    std::shared_ptr<const Shape> readShape = nullptr;
  };
  NewProgram translateNew(sqlite3* db, const ScratchText& text, SchemaVersions& versions, CatalogMemo* catalog);
  // What to keep of a shape whose text of the scratch names `names` reads as `fresh`, after
  // `known` (null: none); nullopt: nothing.
  static std::optional<Shape> nextShape(sqlite3* db, const LiteralShape& shape, const Program& fresh,
                                        const Shape* known, const std::vector<std::string>& names,
                                        CatalogMemo* catalog);
  // The template of `known` for a text of the scratch names `names`; null when it serves only
  // its own.
  static std::shared_ptr<const LiteralTemplate> templateFor(const Shape& known, const std::vector<std::string>& names);
  // The template of a shape whose text reads as `fresh`; null when its literals take part in the
  // translation.
  static std::shared_ptr<const LiteralTemplate> templateOf(sqlite3* db, const LiteralShape& shape, const Program& fresh,
                                                           CatalogMemo* catalog);

  std::shared_ptr<const Known> knownText(const ScratchText& text, SchemaVersions& versions);
  // Tells the catalog the versions `program` stands on; `known`: the translation kept for its text,
  // `shape`: the shape whose template wrote it.
  static void tellStanding(CatalogMemo& catalog, SchemaVersions& versions,
                           const std::shared_ptr<const Program>& program, const Known* known, const Shape* shape);
  // The program of a known translation for a text of these scratch names; null when it serves
  // only its own.
  static std::shared_ptr<const Program> programOf(sqlite3* db, std::string_view tsql, const Known& known,
                                                  const std::vector<std::string>& names);
  std::shared_ptr<const Shape> knownShape(const std::string& key, SchemaVersions& versions,
                                          const std::vector<std::string>& names = {});
  // The program of a text of a shape whose template stands, read by its shape's reader from the
  // text's key; no program when no reader knows the text or its shape's template does not stand.
  NewProgram programOfReadShape(sqlite3* db, const ScratchText& text, SchemaVersions& versions);
  // Keeps a reader of `shape`, the shape of `text`, under the index of the text's key, when no
  // reader of that shape is kept there.
  void keepReader(const ScratchText& text, const LiteralShape& shape);
  // Hashes a text and a view of it alike, so that a text is looked up without a copy.
  template <typename Entry>
  using Kept = std::unordered_map<std::string, std::vector<std::shared_ptr<const Entry>>, TextHash, std::equal_to<>>;
  template <typename Entry, typename Stands>
  std::shared_ptr<const Entry> standingEntry(const Kept<Entry>& entries, std::string_view key, const Stands& stands);
  // Keeps the translation of `text`, which read `reads` (nullopt: not known); `before`: the
  // translation that stood for its key, read from a text of other scratch names (else it served).
  void keepProgram(const ScratchText& text, SchemaVersions& versions, std::shared_ptr<const Program> program,
                   const std::optional<std::vector<TsqlTableRead>>& reads, const Known* before);
  void keepShape(const std::string& key, Shape shape);
  // True when a text of this key was written from its shape's template before, as far as a table
  // of the hashes of such texts remembers; notes it for the next time.
  bool readBefore(std::string_view key);

  std::mutex mutex_;
  // By text and by shape key, one entry for each set of versions met (another account's, or
  // before and after a change of schema), the latest last.
  // The entries are shared with the look-ups that read them out of the lock.
  Kept<Known> cache_;
  Kept<Shape> shapes_;
  // The readers of shapes whose template was made, by index (see ShapeReader::indexOf).
  Kept<ShapeReader> readers_;
  // Hashes of texts written from a shape's template, each in the slot of its hash, the latest kept.
  std::array<std::atomic<std::size_t>, 1024> readOnce_{};
};

}  // namespace corvane::db
