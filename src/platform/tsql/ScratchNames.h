#pragma once
// Texts that differ only in the names of their scratch tables share one translation. A scratch
// table lives in tempdb under a name made unique for the request that makes it
// ("vqtmpG4A0B...1753988"), so every request writes its own texts of the same statements. A
// scratch name is a plain name (a letter or `_`, then letters, digits and `_`) holding a digit,
// written after `tempdb.` (`tempdb..x`, `tempdb.dbo.x`, `tempdb.x`, each also as `[x]`); the names
// of tempdb's own views (`sysobjects`) hold none. A text's key has each scratch name replaced by
// a marker, and a translation kept under the key serves a text of other names with their names
// put in place of its own (see TsqlTranslator, which checks that it does before sharing it).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/PlatformOnly.h"
#include "platform/tsql/LiteralTemplate.h"
#include "platform/tsql/Program.h"

namespace corvane::db {

struct ScratchText {
  std::string_view text;           // the text read
  std::string marked;              // the text, each scratch name replaced by its marker; empty when none
  std::vector<std::string> names;  // the scratch names, in the order they first stand in it

  // The text's key: the marked text, or the text itself when it has no scratch name.
  std::string_view key() const { return names.empty() ? text : std::string_view(marked); }
};

// The key and scratch names of a T-SQL text, which must outlive them: the text itself and no name
// when it names no scratch table, or when a scratch name also stands in it otherwise (in another
// case, or within a longer name), where a marker would not stand for every use of the table.
ScratchText scratchTextOf(std::string_view tsql);

// True when a statement's SQLite text names a scratch table after `tempdb.` (plain or in double
// quotes).
bool namesScratchTable(std::string_view sqlite);

// `program`, translated from a text with the scratch names `from`, as the translation of the text
// of the same key with the names `to`: each whole name of `from` in its statements, result
// columns and variables replaced by the name of `to` in its place. nullopt when a name of `from`
// comes out in it otherwise (in another case or within a longer name), or when the program binds
// literals (which hold their own text's values).
std::optional<Program> renamed(const Program& program, const std::vector<std::string>& from,
                               const std::vector<std::string>& to);

// `program` with its scratch names `names` replaced by their markers, as a key writes them; and
// such a program with the names `names` put in place of its markers, which is what renamed gives
// for the program it was marked from. nullopt as renamed, and when a marker has no name.
std::optional<Program> marked(const Program& program, const std::vector<std::string>& names);
std::optional<Program> unmarked(const Program& program, const std::vector<std::string>& names);

// The same for the template of a shape (see LiteralTemplate), whose values are its texts' own.
std::optional<LiteralTemplate> marked(const LiteralTemplate& shared, const std::vector<std::string>& names);
std::optional<LiteralTemplate> unmarked(const LiteralTemplate& shared, const std::vector<std::string>& names);

// A reader of a shape's values (see LiteralTemplate) that reads the marked texts of the shape:
// the key and the text around the values with their scratch names `names` marked. A text whose
// values hold a marker (holdsMarker) is not of the shape, though a reader reads it.
std::optional<ShapeReader> marked(const ShapeReader& reader, const std::vector<std::string>& names);
bool holdsMarker(std::string_view text);

// `text` with each scratch name of `names` replaced by its marker, as a key writes it; nullopt
// when a name stands in it otherwise (in another case or within a longer name).
std::optional<std::string> markedText(std::string_view text, const std::vector<std::string>& names);

// A table name as a key writes it (the marker of the scratch name it is, in any case), and back.
std::string markedName(const std::string& table, const std::vector<std::string>& names);
const std::string& unmarkedName(const std::string& table, const std::vector<std::string>& names);

}  // namespace corvane::db
